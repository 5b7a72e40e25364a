#pragma once
// Help > Contents: the user guide, Markdown rendered in a window of its own.
// One window at a time; opening it again brings that one to the front.

#include <QWidget>

#include <string>

class QTextBrowser;
class TextLookup;

class HelpWindow : public QWidget {
    Q_OBJECT

public:
    // Shows the guide of `systemFolder` (UserGuideFile) in the help window
    // of `owner`, creating it on first use; it closes with its owner. Its
    // captions are looked up under "HelpForm" in `text`.
    static HelpWindow& Show(const std::string& systemFolder, const TextLookup& text, QWidget& owner);

    QTextBrowser& Browser() const { return *m_browser; }

private:
    explicit HelpWindow(QWidget& owner);
    void Load(const std::string& guideFile, const TextLookup& text);

    QTextBrowser* m_browser;
};
