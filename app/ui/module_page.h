#pragma once
// The frame of a module screen: header, an optional figure strip, the body, and
// a centred progress circle in place of the body while loading.
//
//   class ClientsScreen : public ModulePage {
//       ClientsScreen(QWidget *parent = nullptr)
//           : ModulePage("Client Contractors & Hiring Companies", {}, parent) {
//           header()->addAction("Add New Client", "add_business");
//           setBody(m_table = new RecordTable(this));
//           _loadClients();
//       }
//   };
//   setLoading(true) ... setLoading(false)
//
// On its own (the shell's page for a module not built yet) it shows the title.

#include <QWidget>

class FigureStrip;
class PageHeader;
class QStackedWidget;
class QVBoxLayout;

class ModulePage : public QWidget {
    Q_OBJECT
public:
    explicit ModulePage(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

    PageHeader *header() const { return m_header; }
    // Placed between the header and the body (once).
    void setFigureStrip(FigureStrip *strip);
    FigureStrip *figureStrip() const { return m_strip; }
    // The body; replaces an earlier one.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }

    void setLoading(bool loading);
    bool isLoading() const;

private:
    PageHeader *m_header;
    FigureStrip *m_strip = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_layout;
    QStackedWidget *m_stack;
    QWidget *m_blank;
    QWidget *m_loading;
    bool m_loadingFlag = false;
};
