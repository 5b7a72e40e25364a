/*
 * Builds the whole window in its constructor and keeps no rules or firings afterwards, so later
 * edits to the rules do not show here. The firings are worked out first because their number is
 * what the picture callback is asked for; firing and picture are then paired by position, one row
 * for each firing. Column widths are measured once the rows are in, and the window's own width is
 * derived from them.
 */
#include "main/ui/TfrmRulePreview1.h"

#include "main/logic/RuleWording.h"
#include "main/logic/TextLookup.h"
#include "main/ui/PathText.h"
#include "main/ui/WidgetText.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

TfrmRulePreview1::TfrmRulePreview1(const std::vector<DateRule>& rules,
    const std::function<std::vector<std::string>(std::size_t)>& nextPictures, const TextLookup& text, QWidget* parent)
    : QDialog(parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("frmRulePreview1"));
    setWindowTitle(Translated("Vistrello - The next 30 days"));
    // Closing deletes the dialog, so it has to be created with new and not used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);

    lvFirings1 = new QTreeWidget(this);
    lvFirings1->setObjectName(QStringLiteral("lvFirings1"));
    lvFirings1->setRootIsDecorated(false);
    lvFirings1->setHeaderLabels({Translated("When"), Translated("Rule"), Translated("Picture")});
    lvFirings1->header()->setStretchLastSection(true);

    const auto firings = FiringsAhead(rules, std::chrono::system_clock::now(), kDays);
    // May give fewer names than firings. With 5 firings and 2 names, rows 0 and 1 show those names
    // and rows 2 to 4 the random wording.
    const std::vector<std::string> pictures = nextPictures(firings.size());
    const QLocale locale;
    for (std::size_t i = 0; i < firings.size(); ++i) {
        const DateRule& rule = rules[firings[i].Rule];
        const QDateTime when = QDateTime::fromSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::seconds>(firings[i].When.time_since_epoch()).count());
        // An hourly rule fires at its hour; the others on their day.
        const bool hourly = RecogniseKind(rule.Text, rule.Info) == DateRuleKind::Hourly;
        const QString day = locale.toString(when.date(), QLocale::LongFormat);
        const QString whenText = hourly ? day + QStringLiteral(", ") + locale.toString(when.time(), QLocale::ShortFormat) : day;
        const QString picture = i < pictures.size() ? FromPath(pictures[i]) : Translated("a picture at random");
        lvFirings1->addTopLevelItem(new QTreeWidgetItem({whenText, FromText(DescribeRule(rule, m_text)), picture}));
    }
    if (firings.empty()) {
        auto* none = new QTreeWidgetItem({Translated("No rule fires in the next 30 days.")});
        lvFirings1->addTopLevelItem(none);
        // Spanning is stored by the tree the item belongs to, so the item has to be added before
        // this call; earlier it would do nothing.
        none->setFirstColumnSpanned(true);
    }
    // Measures the rows present now, so it comes after they are filled in and before the header's
    // length is read below.
    for (int column = 0; column < 3; ++column)
        lvFirings1->resizeColumnToContents(column);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose1"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lvFirings1, 1);
    column->addWidget(buttons);
    // Wide enough for every column, as far as the screen allows.
    const int wanted = lvFirings1->header()->length() + lvFirings1->verticalScrollBar()->sizeHint().width() + 40;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // On a screen 1920 wide room is 1728: a wanted 2000 becomes 1728 and a wanted 400 becomes 560.
    // On one 600 wide room is 540, and the inner max lifts it to 560, as clamp needs its upper
    // bound not below its lower one.
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 : wanted;
    resize(std::clamp(wanted, 560, std::max(room, 560)), 420);
}

QString TfrmRulePreview1::Translated(const char* english) const
{
    return FromText(m_text.TranslateText(english, kPrefForm));
}
