#pragma once
// A row of tabs over the view of the selected tab. Each tab keeps its own view
// (a table, a figure strip, anything) for as long as the page lives, so a
// screen that reloads refills the views in place and the tab the user chose
// stays selected.
//
//   auto *tabs = new TabPage(this);
//   tabs->addTab("Chart of Accounts (COA)", accountsTable);
//   tabs->addTab("General Ledger Journal", ledgerTable);
//   setBody(tabs);
//   tabs->currentIndex();              // 0 at first; whatever the user picked afterwards
//
// The tab bar scrolls sideways when its tabs do not fit.

#include <QWidget>

class QStackedWidget;
class QTabBar;

class TabPage : public QWidget {
    Q_OBJECT
public:
    explicit TabPage(QWidget *parent = nullptr);

    // Adds a tab at the right end with `view` as its content; gives its position.
    int addTab(const QString &title, QWidget *view);

    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QWidget *view(int index) const;
    QWidget *currentView() const;
    QString tabText(int index) const;
    QTabBar *tabBar() const { return m_bar; }

signals:
    void currentChanged(int index);

private:
    QTabBar *m_bar;
    QStackedWidget *m_views;
};
