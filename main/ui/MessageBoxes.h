#pragma once
// Every question and OK box of the main program goes through Show: one
// place for their look (the title, the buttons, the default), and one seam
// for tests, which can give the next answers instead of a user; such a box
// is then not shown at all.

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace MessageBoxes {

// A modal box over `parent` (none: over no window); the button pressed, or
// Escape's answer. An empty title is the application's name.
QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A question with Yes and No; true for Yes.
bool AskYesNo(QWidget* parent, const QString& question, QMessageBox::StandardButton defaultButton);

// What a box would have shown.
struct Asked {
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Title;
    QString Text;
    QMessageBox::StandardButtons Buttons;
    QMessageBox::StandardButton Default = QMessageBox::NoButton;
};

// The next box (after those already answered this way) is answered with
// `answer` and not shown; NoButton answers as Enter would, with the default
// button. `asked` hears what the box would have shown.
void SetNextAnswer(QMessageBox::StandardButton answer, std::function<void(const Asked&)> asked = {});

} // namespace MessageBoxes
