/*
 * Turns each request for a box into a modal QMessageBox or, while SetNextAnswer has filled the
 * queue, into the front answer with no box built; AskYesNo goes the same way.
 */
#include "main/ui/MessageBoxes.h"

#include <QApplication>

#include <deque>
#include <utility>

namespace {

struct NextAnswer {
    QMessageBox::StandardButton Answer;
    std::function<void(const MessageBoxes::Asked&)> Asked;
};

std::deque<NextAnswer> nextAnswers;

} // namespace

namespace MessageBoxes {

QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    const QString shownTitle = title.isEmpty() ? QApplication::applicationName() : title;
    if (!nextAnswers.empty()) {
        const NextAnswer next = std::move(nextAnswers.front());
        // Popped before Asked runs: a callback that opens another box gets the answer after this
        // one, not the same again.
        nextAnswers.pop_front();
        if (next.Asked)
            next.Asked({icon, shownTitle, text, buttons, defaultButton});
        // With no default either, the result is NoButton, which AskYesNo reads as false.
        return next.Answer == QMessageBox::NoButton ? defaultButton : next.Answer;
    }
    QMessageBox box(icon, shownTitle, text, buttons, parent);
    // With NoButton, Qt picks the default button itself.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool AskYesNo(QWidget* parent, const QString& question, QMessageBox::StandardButton defaultButton)
{
    return Show(parent, QMessageBox::Question, QString(), question, QMessageBox::Yes | QMessageBox::No, defaultButton)
        == QMessageBox::Yes;
}

void SetNextAnswer(QMessageBox::StandardButton answer, std::function<void(const Asked&)> asked)
{
    nextAnswers.push_back({answer, std::move(asked)});
}

} // namespace MessageBoxes
