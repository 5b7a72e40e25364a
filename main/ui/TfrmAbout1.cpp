/*
 * Builds a fixed-size dialog of labels and panels and turns three of the labels into links by
 * hand. The constructor creates the widgets and layouts, then calls FormCreate for the texts, and
 * only then fixes the size, which depends on them. Each time the dialog is shown, showEvent lays
 * the name link over the end of the author line and centres the window. Mouse events on the three
 * labels arrive in eventFilter, which underlines the text links and sends a click on to the mail
 * or the web address through OpenAddress.
 */
#include "main/ui/TfrmAbout1.h"

#include "main/logic/AboutBox.h"
#include "main/logic/TextLookup.h"
#include "main/ui/ApplicationIcon.h"
#include "main/ui/OpenAddress.h"
#include "main/ui/WidgetText.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kLinkColour(0, 128, 255);
const QColor kLogoPanelColour(236, 233, 216);
// The icon is drawn at 96 logical pixels, so this leaves (104 - 96) / 2 = 4 on each side of it.
constexpr int kLogoArea = 104;


QFrame* LoweredPanel(QWidget* parent, const char* name)
{
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

// The named family where the desktop has it; otherwise the desktop's font
// with the same size and weight.
QFont FontOrDesktop(const QString& family, int points, bool bold)
{
    QFont font;
    // A family the desktop lacks is not asked for at all: the default font stays, instead of a
    // substitute of Qt's choosing.
    if (QFontDatabase::hasFamily(family))
        font.setFamily(family);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// Changes a copy of the label's palette, so other labels keep their colour. The underline is not
// set here; it comes and goes with the mouse in eventFilter.
void PaintLink(QLabel* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLinkColour);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
}

} // namespace

TfrmAbout1::TfrmAbout1(const TextLookup& text, const std::string& versionText, const std::string& webAddress, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_text(text)
{
    setObjectName(QStringLiteral("frmAbout1"));
    // The dialog deletes itself, so it has to be created with new, and a plain pointer to it
    // dangles once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Translated("About"));

    auto* group = Named(new QGroupBox(this), "GroupBox1");

    auto* logoPanel = LoweredPanel(group, "pnlLogo1");
    // A child widget does not paint its own background by default; without this the panel colour
    // set below would not show.
    logoPanel->setAutoFillBackground(true);
    QPalette logoPalette = logoPanel->palette();
    logoPalette.setColor(QPalette::Window, kLogoPanelColour);
    logoPanel->setPalette(logoPalette);
    imgLogo1 = Named(new QLabel(logoPanel), "imgLogo1");
    imgLogo1->setFixedSize(kLogoArea, kLogoArea);
    imgLogo1->setAlignment(Qt::AlignCenter);
    // The size is in logical pixels: on a screen with a ratio of 2 this asks for 192 by 192 device
    // pixels, which keeps the logo sharp.
    imgLogo1->setPixmap(ApplicationIcon().pixmap(QSize(96, 96), devicePixelRatio()));
    imgLogo1->setCursor(Qt::PointingHandCursor);
    auto* logoLayout = new QVBoxLayout(logoPanel);
    logoLayout->setContentsMargins(2, 2, 2, 2);
    logoLayout->addWidget(imgLogo1);

    pnlTitle1 = Named(new QLabel(group), "pnlTitle1");
    pnlTitle1->setFont(FontOrDesktop(QStringLiteral("Arial Black"), 14, true));

    // The author's name in the line is covered by the link label, laid
    // exactly over it once the line's font is known (showEvent).
    lblCreatedBy1 = Named(new QLabel(Translated("Created by") + ' ' + FromText(AboutBox::kAuthorName), group), "lblCreatedBy1");
    // A child of the line it covers and in no layout, so showEvent can place it in that line's own
    // coordinates.
    lblQuendel1 = Named(new QLabel(FromText(AboutBox::kAuthorName), lblCreatedBy1), "lblQuendel1");
    // The opaque background hides the same name in the line below; without it both texts would be
    // drawn over each other.
    lblQuendel1->setAutoFillBackground(true);
    PaintLink(lblQuendel1);

    lblVersion1 = Named(new QLabel(group), "lblVersion1");
    auto* year = Named(new QLabel(FromText(AboutBox::kYearLine), group), "lblYear1");
    // The label's text is also the address that lblLink1MouseUp opens, so it must stay the bare
    // address, without decoration.
    lblLink1 = Named(new QLabel(FromText(webAddress), group), "lblLink1");
    PaintLink(lblLink1);

    auto* details = new QVBoxLayout;
    details->setSpacing(2);
    details->addWidget(pnlTitle1);
    details->addWidget(lblCreatedBy1);
    details->addWidget(lblVersion1);
    details->addWidget(year);
    details->addWidget(lblLink1);
    details->addStretch();
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(logoPanel, 0, Qt::AlignTop);
    top->addLayout(details, 1);

    auto* thanksInfo = Named(new QLabel(Translated("Many thanks to:"), group), "lblThanksToInfo1");
    auto* thanksPanel = LoweredPanel(group, "pnlThanksTo1");
    sbThanksTo1 = Named(new QScrollArea(thanksPanel), "sbThanksTo1");
    sbThanksTo1->setFrameShape(QFrame::NoFrame);
    sbThanksTo1->setFixedSize(354, 56);
    sbThanksTo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Stretches the label to the width of the box, which is what lets its text be centred there,
    // while the label's minimum height still makes the box scroll.
    sbThanksTo1->setWidgetResizable(true);
    // Has no parent yet; setWidget below hands it to the scroll area, which then owns it.
    lblThanksTo1 = Named(new QLabel, "lblThanksTo1");
    lblThanksTo1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblThanksTo1->setFont(FontOrDesktop(QStringLiteral("Comic Sans MS"), 9, false));
    QPalette navy = lblThanksTo1->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblThanksTo1->setPalette(navy);
    sbThanksTo1->setWidget(lblThanksTo1);
    auto* thanksLayout = new QVBoxLayout(thanksPanel);
    thanksLayout->setContentsMargins(2, 2, 2, 2);
    thanksLayout->addWidget(sbThanksTo1);

    // Kept hidden: the list has no names yet.
    auto* contributorsInfo = Named(new QLabel(Translated("My Contributors:"), group), "lblContributorsInfo1");
    auto* contributorsPanel = LoweredPanel(group, "pnlContributors1");
    lblContributors1 = Named(new QLabel(contributorsPanel), "lblContributors1");
    contributorsInfo->hide();
    contributorsPanel->hide();

    auto* column = new QVBoxLayout(group);
    column->addLayout(top);
    column->addSpacing(6);
    column->addWidget(thanksInfo);
    column->addWidget(thanksPanel, 0, Qt::AlignHCenter);
    column->addWidget(contributorsInfo);
    column->addWidget(contributorsPanel);
    auto* close = Named(new QPushButton(Translated("C&lose"), this), "btnClose1");
    close->setDefault(true);
    close->setMinimumWidth(75);
    // Accepting the dialog also deletes it, because of WA_DeleteOnClose.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 8);
    outer->addWidget(group);
    outer->addLayout(buttons);

    for (QLabel* watched : {imgLogo1, lblLink1, lblQuendel1})
        watched->installEventFilter(this);
    // Must come before the size is fixed: the size hint is only right once the labels have their
    // texts.
    FormCreate(versionText);
    // At least 385 wide, with no minimum for the height: a hint of 360 by 300 becomes 385 by 300.
    setFixedSize(sizeHint().expandedTo(QSize(385, 0)));
}

void TfrmAbout1::FormCreate(const std::string& versionText)
{
    pnlTitle1->setText(QStringLiteral("Vistrello"));
    const auto thanks = AboutBox::StackLines(AboutBox::Acknowledgements());
    // One line every kLinePixels, so the lines fill the label's height.
    lblThanksTo1->setTextFormat(Qt::RichText);
    // Escaping comes before the line breaks are put in, or the br tags would be shown as text. The
    // names go in with the last arg, so a percent sign and digit among them is not taken for a
    // placeholder.
    lblThanksTo1->setText(QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
            .arg(AboutBox::kLinePixels)
            .arg(FromText(thanks.Text).toHtmlEscaped().replace('\n', QStringLiteral("<br>"))));
    // This height is what makes the box scroll: a label 130 high in the box of 56 leaves 74 pixels
    // to scroll.
    lblThanksTo1->setMinimumHeight(thanks.Height);
    const auto contributors = AboutBox::StackLines(AboutBox::Contributors());
    lblContributors1->setText(FromText(contributors.Text));
    lblContributors1->setMinimumHeight(contributors.Height);
    // Translated without its blank: missing keys come back trimmed.
    lblVersion1->setText(Translated("Version") + ' ' + FromText(versionText));
}

void TfrmAbout1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QFontMetrics metrics(lblCreatedBy1->font());
    // What stands before the name, its blank included: of a 20-character line with a 9-character
    // name, the first 11. This needs the line to end with exactly the link's text.
    const QString prefix = lblCreatedBy1->text().chopped(lblQuendel1->text().size());
    lblQuendel1->setFont(lblCreatedBy1->font());
    lblQuendel1->move(metrics.horizontalAdvance(prefix), 0);
    lblQuendel1->resize(metrics.horizontalAdvance(lblQuendel1->text()) + 1, lblCreatedBy1->height());
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TfrmAbout1::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // A release over the label, whichever button: dragging off it cancels.
        if (label != nullptr && label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            // The logo takes the other branch, so it opens the web address just as lblLink1 does.
            if (label == lblQuendel1)
                lblQuendel1MouseUp();
            else
                lblLink1MouseUp();
        }
        // Consumed even when the release was outside, so the label does not handle it as well.
        return true;
    case QEvent::Enter:
        // The logo is left out: it has no text to underline.
        if (label == lblQuendel1 || label == lblLink1)
            lblQuendel1MouseEnter(label);
        break;
    case QEvent::Leave:
        if (label == lblQuendel1 || label == lblLink1)
            lblQuendel1MouseLeave(label);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAbout1::lblLink1MouseUp()
{
    OpenAddress::Open(this, lblLink1->text().toStdString(), m_text);
}

void TfrmAbout1::lblQuendel1MouseUp()
{
    OpenAddress::Open(this, AboutBox::MailLink(), m_text);
}

// Serves both text links, in spite of its name. It changes only the underline in a copy of the
// label's current font, so the font showEvent gave the name link is kept.
void TfrmAbout1::lblQuendel1MouseEnter(QLabel* label)
{
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
}

void TfrmAbout1::lblQuendel1MouseLeave(QLabel* label)
{
    QFont font = label->font();
    font.setUnderline(false);
    label->setFont(font);
}

QString TfrmAbout1::Translated(std::string_view english) const
{
    return QString::fromStdString(m_text.TranslateText(english, kAboutForm));
}
