// The small list dialog in which the user chooses one of several cameras for the live view.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

class CCameraChoiceDlg : public QDialog {
    Q_OBJECT
public:
    // names: the cameras' names in the order listed; selected: the entry chosen at the start.
    CCameraChoiceDlg(const QStringList& names, int selected, QWidget* parent = nullptr);

    // The chosen entry after OK, -1 after Cancel or when nothing is chosen.
    int Chosen() const { return m_chosen; }
    QListWidget* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }

    void accept() override;

private:
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    int m_chosen = -1;
};
