#pragma once
// "The next 30 days": which calendar rule fires when, and which picture it
// would show, so a rule can be checked before it is trusted. The firings come
// from the rules' own evaluation (FiringsAhead), the pictures from the cycle's
// own order; the window only lays them out.

#include "main/logic/DateRules.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QTreeWidget;
class TextLookup;

class TfrmRulePreview1 : public QDialog {
    Q_OBJECT

public:
    // The days shown.
    static constexpr int kDays = 30;

    // `rules` as the rule list holds them now; `nextPictures` gives the names
    // of the pictures the next n cycles would show in list order, none while
    // the order is random. `text` outlives the window.
    TfrmRulePreview1(const std::vector<DateRule>& rules,
        const std::function<std::vector<std::string>(std::size_t)>& nextPictures, const TextLookup& text,
        QWidget* parent);

private:
    QString Translated(const char* english) const;

    const TextLookup& m_text;
    QTreeWidget* lvFirings1;
};
