#pragma once
// The Add dialog: several pictures at once, and a typed name of a file that
// does not exist is taken as it stands, alone or among existing ones (the
// list never required its files to exist; such an entry shows greyed, and
// Clear non existing removes it again).

#include <QFileDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;
class TextLookup;

class AddImageDialog : public QFileDialog {
    Q_OBJECT

public:
    // Its title and filters are looked up under "MainForm" in `text`.
    explicit AddImageDialog(const TextLookup& text, QWidget* parent = nullptr);

    // After the dialog was accepted: every name typed or picked, as full
    // paths in the order given, whether the files exist or not.
    QStringList ChosenFiles() const;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Open stays enabled while the file name box holds anything.
    void KeepOpenEnabled();
    // The names in the file name box as the dialog reads them: several in
    // double quotes, one as it stands; relative to the folder shown, with
    // "~/" for the home folder and the default suffix added to a name
    // without one.
    QStringList TypedFiles() const;

    QLineEdit* m_fileName;
    QPushButton* m_open;
    QStringList m_chosen;
};
