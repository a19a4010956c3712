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
// Loads run through the page, which owns the progress circle and the rule
// that only the newest load shows its answer:
//
//   QCoro::Task<> ClientsScreen::_loadClients() {
//       LoadTicket ticket = beginLoad();
//       const ApiResult<QList<Client>> r = co_await ApiService::getClients();
//       if (!ticket)
//           co_return;                 // gone, or a newer load has started
//       m_model->reset(r.value);
//       reportLoad(r.failure, "Clients could not be loaded");   // says why, until a load succeeds
//       endLoad(ticket);
//   }
//
// A load that failed stays said: the message bar says why for its 4 s, and a
// notice under the header keeps saying it, with a "Retry" button that runs
// the page's retry (setRetry), until a later load of the page succeeds.
//
// On its own (the shell's page for a module not built yet) it shows the title.

#include "ui/load_ticket.h"

#include <QString>
#include <QWidget>

#include <functional>

#include <cstdint>

struct ApiFailure;
class FigureStrip;
class FormDialog;
class PageHeader;
class QLabel;
class QPushButton;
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

    // A row (search, filters) between the header or figures and the body that
    // stays on display while the body loads (once).
    void setToolbar(QWidget *toolbar);
    QWidget *toolbar() const { return m_toolbar; }

    // Starts a load: the progress circle takes the body's place, and every
    // earlier load's ticket stops being current.
    LoadTicket beginLoad();
    // Ends the load of a current ticket: the body comes back. A stale ticket
    // changes nothing.
    void endLoad(const LoadTicket &ticket);
    // Shows why a call failed in the message bar (error style); `what` names
    // what could not be done, e.g. "Workers could not be loaded".
    void reportFailure(const ApiFailure &failure, const QString &what = {});
    // The end of a load: failed, reportFailure and the notice (what + the
    // reason); succeeded, the notice goes.
    void reportLoad(const ApiFailure &failure, const QString &what);
    // The end of a load whose failure left example figures on display (the
    // screen's fixed demonstration values): the message bar, and the notice
    // "Example figures — the server could not be reached: <reason>" (or "…
    // the agency's figures could not be loaded: …" when the server answered)
    // for as long as they stand. No failure: the notice goes.
    void reportExampleFigures(const ApiFailure &failure);
    static QString exampleFiguresText(const ApiFailure &failure);
    // Shows `text` in the notice under the header until it is replaced or
    // cleared (an empty text hides it).
    void setLoadNotice(const QString &text);
    QString loadNotice() const;
    QPushButton *retryButton() const { return m_retry; }
    // What the notice's "Retry" button runs (normally the page's load).
    void setRetry(std::function<void()> retry);

    // Settles the dialog of a save that has answered: done, the dialog goes;
    // failed, the message bar and the reopened dialog (with what was typed)
    // say why. True when saved.
    bool settleSave(FormDialog *dialog, const ApiFailure &failure, const QString &what);
    // The text reportFailure shows.
    static QString failureText(const ApiFailure &failure, const QString &what = {});

    void setLoading(bool loading);
    bool isLoading() const;

signals:
    // A load ended with endLoad (tests and benchmarks wait for it).
    void loadFinished();

private:
    PageHeader *m_header;
    FigureStrip *m_strip = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_toolbar = nullptr;
    QVBoxLayout *m_layout;
    std::uint64_t m_loadGeneration = 0;
    QStackedWidget *m_stack;
    QWidget *m_blank;
    QWidget *m_loading;
    bool m_loadingFlag = false;
    QWidget *m_notice;
    QLabel *m_noticeText;
    QPushButton *m_retry;
    std::function<void()> m_retryLoad;
};
