#pragma once
// The about box: title, version, author with a mail link, the web link, the
// logo and the acknowledgements in a scrolling box. It frees itself when
// closed.

#include <QDialog>

#include <string>

class QLabel;
class QScrollArea;
class TextLookup;

class TfrmAbout1 : public QDialog {
    Q_OBJECT

public:
    // `versionText` is the FileVersion read at the main window's creation;
    // `webAddress` the author's web page.
    TfrmAbout1(const TextLookup& text, const std::string& versionText, const std::string& webAddress,
        QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const std::string& versionText);
    void lblLink1MouseUp();
    void lblQuendel1MouseUp();
    void lblQuendel1MouseEnter(QLabel* label);
    void lblQuendel1MouseLeave(QLabel* label);
    QString Translated(std::string_view english) const;

    const TextLookup& m_text;
    QLabel* imgLogo1;
    QLabel* pnlTitle1;
    QLabel* lblCreatedBy1;
    QLabel* lblQuendel1;
    QLabel* lblVersion1;
    QLabel* lblLink1;
    QLabel* lblThanksTo1;
    QScrollArea* sbThanksTo1;
    QLabel* lblContributors1;
};
