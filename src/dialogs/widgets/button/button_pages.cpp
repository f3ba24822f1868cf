/*
 * Lets the user pick a kind of button and then set up its look, with a live preview beside the
 * controls. The pages share the one SButton held by the sheet and write to it as the user edits,
 * so the preview needs only a repaint. Going on from the kind page leads to the simple, style or
 * custom page, each of which leads to the event page, while an invisible button goes there
 * directly. On Next and Back the pages also notify the sheet's page list, which has to follow the
 * wizard's own navigation.
 */
#include "dialogs/widgets/button/button_pages.h"

#include "dialogs/button/button_preview.h"
#include "dialogs/widgets/button/button_sheet.h"
#include "dialogs/widgets/image_sound/image_dialog.h"
#include "dialogs/widgets/text/text_widget_helpers.h"
#include "objects/object_dialogs.h"
#include "objects/picture_file_loader.h"
#include "objects/s_button.h"
#include "objects/s_image_item.h"
#include "objects/shap_list.h"
#include "platform/app_services.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace kv {

namespace {

QString Tr(const char* text)
{
    return QString::fromStdString(Translated(text));
}

} // namespace

// Copies an item's picture into a QImage that owns its pixels, so the item may go away afterwards.
// The bitmap is created on first use, which changes the item. A null item, one without a picture,
// or a bitmap that could not be made gives a null image.
QImage ItemPicture(SImageItem* item)
{
    if (!item || !item->HasPicture())
        return {};
    if (!item->bitmap)
        item->CreateBitmap();
    const Dib* dib = item->bitmap.get();
    if (!dib)
        return {};
    const bool alpha = dib->bitCount() == 32;
    // setPixel stores the value unchanged in the premultiplied format, so the colours of a 32-bit
    // bitmap are taken as already multiplied by their alpha.
    QImage out(
        dib->width(), dib->height(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Whole bytes per pixel: 3 at 24 bits, so pixel 5 starts at byte 15. The loop reads blue,
    // green and red from each pixel and therefore needs at least three bytes.
    const int bytes = dib->bitCount() / 8;
    for (int y = 0; y < dib->height(); ++y) {
        const uint8_t* row = dib->scanLine(y);
        for (int x = 0; x < dib->width(); ++x) {
            const uint8_t* p = row + x * bytes;
            out.setPixel(x, y, qRgba(p[2], p[1], p[0], alpha ? p[3] : 255));
        }
    }
    return out;
}

// The Test Button

TestButtonFrame::TestButtonFrame(SButton& button, ButtonPage page, QWidget* parent)
    : QFrame(parent)
    , m_button(button)
    , m_page(page)
{
    setFrameShape(QFrame::Box);
    // Without tracking, Qt sends move events only while a mouse button is held, and merely
    // pointing at the frame would not change its state.
    setMouseTracking(true);
    setMinimumSize(160, 64);
    setCursor(Qt::PointingHandCursor);
}

void TestButtonFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor back = palette().color(QPalette::Window);
    // Packs the window colour with red in the lowest byte, the reverse of QRgb. Red 255, green
    // 128, blue 0 becomes 0x0080FF.
    const uint32_t bgr = uint32_t(back.red()) | uint32_t(back.green()) << 8 | uint32_t(back.blue()) << 16;
    p.drawImage(0, 0, ButtonPreviewPicture(m_button, m_page, Size { width(), height() }, m_state, bgr));
    p.setPen(palette().color(QPalette::WindowText));
    // A one pixel outline reaches one pixel past the rectangle's width and height. At 160 by 64
    // the adjusted 159 by 63 keeps the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Repaints only on a real change, because mouse moves arrive in quick succession and each repaint
// draws the whole preview again.
void TestButtonFrame::setState(int state)
{
    if (state != m_state) {
        m_state = state;
        update();
    }
}

void TestButtonFrame::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    setState(TestButtonState(Rect { 0, 0, width(), height() }, Point { p.x(), p.y() }, true));
}

void TestButtonFrame::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    setState(TestButtonState(Rect { 0, 0, width(), height() }, Point { p.x(), p.y() }, false));
}

void TestButtonFrame::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // The held button is read from the event, so dragging passes the pressed flag along. Qt keeps
    // sending moves to the pressed widget, so the point may lie outside the rectangle.
    setState(TestButtonState(
        Rect { 0, 0, width(), height() }, Point { p.x(), p.y() }, (e->buttons() & Qt::LeftButton) != 0));
}

void TestButtonFrame::leaveEvent(QEvent*)
{
    // No move event follows once the pointer has left, so the state has to be reset here.
    setState(0);
}

// The kind page

CButtonPage0::CButtonPage0(CButtonSheet& sheet)
    : m_sheet(sheet)
    , m_choice(new QButtonGroup(this))
{
    setTitle(Tr(ButtonPageTitle(ButtonPage::Kind)));
    auto* layout = new QVBoxLayout(this);
    const char* texts[] = { "Simple Button", "Special Button", "Custom Button", "Invisible Button" };
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(Tr(texts[i]), this);
        radio->setObjectName(QStringLiteral("kind%1").arg(i));
        // The ids are cast to ButtonChoice and back in the methods below, so the texts must stay
        // in the order of that enum.
        m_choice->addButton(radio, i);
        layout->addWidget(radio);
    }
    layout->addStretch();
}

void CButtonPage0::initializePage()
{
    ButtonChoice choice {};
    // When ChoiceOfKind finds no choice for the kind, the radios stay as they are.
    if (ChoiceOfKind(m_sheet.button().faceKind, choice))
        m_choice->button(int(choice))->setChecked(true);
}

bool CButtonPage0::validatePage()
{
    // Returning false keeps the wizard on this page until a kind is chosen.
    if (m_choice->checkedId() < 0)
        return false;
    m_sheet.pageList().KindNext(ButtonChoice(m_choice->checkedId()), m_sheet.button().faceKind);
    return true;
}

int CButtonPage0::nextId() const
{
    // QWizard may ask for the next page before anything is checked. The id -1 is then raised to 0,
    // so the answer is the page of the first choice and not -1, which would mark this page as the
    // last one.
    switch (ButtonChoice(std::max(m_choice->checkedId(), 0))) {
    case ButtonChoice::Simple:
        return CButtonSheet::kSimplePage;
    case ButtonChoice::Special:
        return CButtonSheet::kStylePage;
    case ButtonChoice::Custom:
        return CButtonSheet::kCustomPage;
    case ButtonChoice::Invisible:
        return CButtonSheet::kEventPage;
    }
    return -1;
}

// Caption pages

CaptionPage::CaptionPage(CButtonSheet& sheet, ButtonPage page)
    : m_sheet(sheet)
    , m_page(page)
    , m_caption(new QLineEdit(this))
    , m_test(new TestButtonFrame(sheet.button(), page, this))
{
    setTitle(Tr(ButtonPageTitle(page)));
    m_caption->setObjectName(QStringLiteral("caption"));
    m_test->setObjectName(QStringLiteral("testButton"));
    // textEdited fires for typing only, so setText in showCaption does not come back through this
    // handler.
    connect(m_caption, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_sheet.button().caption = text.toStdString();
        m_test->update();
    });
}

int CaptionPage::nextId() const
{
    return CButtonSheet::kEventPage;
}

// QWizard calls this on Back. What was edited stays in the button, since the handlers have already
// written it there; only the page list is told.
void CaptionPage::cleanupPage()
{
    m_sheet.pageList().AppearanceBack();
}

// Returns a layout without a parent; the grid it is added to takes it over. It places the page's
// single caption edit, so a page calls it once.
QHBoxLayout* CaptionPage::captionRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(Tr("Caption"), this));
    row->addWidget(m_caption, 1);
    auto* font = new QPushButton(Tr("&Font"), this);
    connect(font, &QPushButton::clicked, this, [this] { chooseFont(); });
    row->addWidget(font);
    return row;
}

void CaptionPage::showCaption()
{
    SButton& b = m_sheet.button();
    // The default text goes into the button and not just into the edit, so the preview shows the
    // same caption.
    if (b.caption.empty())
        b.caption = Translated(kDefaultCaption);
    m_caption->setText(QString::fromStdString(b.caption));
    if (b.font)
        m_caption->setFont(qFontOf(*b.font));
}

void CaptionPage::showSwatch(QPushButton* button, uint32_t colour)
{
    QPixmap swatch(14, 14);
    // A style colour keeps its alpha in the lowest byte and the colour above it. 0x12345680
    // shifted right by 8 gives the colour 0x123456; the alpha 0x80 is not shown in the swatch.
    swatch.fill(qColourOf(colour >> 8));
    button->setIcon(QIcon(swatch));
}

// Makes a button that edits one colour field of the SButton. The click handler keeps a reference
// to that field, so the SButton must stay at the same address for as long as the page exists.
QPushButton* CaptionPage::colourButton(const QString& text, uint32_t& field, bool alpha)
{
    auto* button = new QPushButton(text, this);
    showSwatch(button, field);
    connect(button, &QPushButton::clicked, this, [this, button, &field, alpha] {
        QColor start = qColourOf(field >> 8);
        start.setAlpha(int(field & 0xFF));
        const QColor chosen = QColorDialog::getColor(start, this, QString(),
            alpha ? QColorDialog::ShowAlphaChannel : QColorDialog::ColorDialogOptions());
        // Cancelling the dialog returns an invalid colour, and the field keeps its value.
        if (!chosen.isValid())
            return;
        // Puts the colour back into the same layout: colour in the upper 24 bits, alpha in the low
        // byte. Pages that offer no alpha go through OpaqueStyleColour instead.
        field = alpha ? (bgrOf(chosen) << 8) | uint32_t(chosen.alpha()) : OpaqueStyleColour(bgrOf(chosen));
        showSwatch(button, field);
        m_test->update();
    });
    return button;
}

// Returns true only if a font was accepted, and the button then has one. After a cancel, a button
// without a font still has none, as the Arial default merely fills the dialog.
bool ChooseCaptionFont(QWidget* parent, SButton& button)
{
    const LogFont current = button.font.value_or(LogFont::pointFont(120, "Arial"));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, qFontOf(current), parent, Tr("Font"));
    // The previous font is passed along with the chosen one for the conversion back to a LogFont.
    if (ok)
        button.font = logFontOf(chosen, current);
    return ok;
}

// Sets one face (0 up, 1 over, 2 down) from the image dialog, which the caller supplies as a
// function so that it decides on the parent and the container. A cancelled dialog returns false
// before the button is touched.
bool ChooseFacePicture(
    SButton& button, int face, const std::function<bool(ImageDialogValues&)>& runImageDialog)
{
    ImageDialogValues values;
    values.fileName = button.faceNames[size_t(face)];
    if (!runImageDialog(values))
        return false;
    std::string lower = values.fileName;
    // The cast to unsigned char matters: tolower is undefined for negative values, which plain
    // char can give for bytes above 127.
    std::transform(
        lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    button.SetFace(face, lower, values.item);
    return true;
}

void CaptionPage::chooseFont()
{
    SButton& b = m_sheet.button();
    if (ChooseCaptionFont(this, b)) {
        // Reading the font is valid here because ChooseCaptionFont returned true.
        m_caption->setFont(qFontOf(*b.font));
        m_test->update();
    }
    m_caption->setFocus();
}

// The simple page

CButtonPage2::CButtonPage2(CButtonSheet& sheet)
    : CaptionPage(sheet, ButtonPage::Simple)
    , m_square(new QRadioButton(this))
    , m_rounded(new QRadioButton(this))
    , m_width(new QSpinBox(this))
    , m_offsetX(new QSpinBox(this))
    , m_offsetY(new QSpinBox(this))
{
    SButton& b = sheet.button();
    auto* grid = new QGridLayout(this);
    grid->addLayout(captionRow(), 0, 0, 1, 3);

    // Adding the buttons to the box's layout makes the box their parent, although colourButton
    // created them as children of the page.
    auto group = [this](const char* title, std::initializer_list<QPushButton*> buttons) {
        auto* box = new QGroupBox(Tr(title), this);
        auto* layout = new QVBoxLayout(box);
        for (QPushButton* b : buttons)
            layout->addWidget(b);
        return box;
    };
    grid->addWidget(
        group("Label Color",
            { colourButton(Tr("Up"), b.textColor, true), colourButton(Tr("Over"), b.overTextColor, true),
                colourButton(Tr("Down"), b.downTextColor, true) }),
        1, 0);
    grid->addWidget(
        group("Fill Color",
            { colourButton(Tr("Up"), b.fillColor, true), colourButton(Tr("Over"), b.overFaceColor, true),
                colourButton(Tr("Down"), b.downFaceColor, true) }),
        1, 1);
    auto* border = group("Border",
        { colourButton(Tr("Up"), b.lineColor, true), colourButton(Tr("Over"), b.overLineColor, true),
            colourButton(Tr("Down"), b.downLineColor, true) });
    // The cast holds because group gives each box a QVBoxLayout.
    auto* borderLayout = static_cast<QVBoxLayout*>(border->layout());
    auto* shapes = new QHBoxLayout;
    m_square->setIcon(QIcon(QPixmap::fromImage([] {
        QImage i(20, 14, QImage::Format_ARGB32);
        i.fill(Qt::transparent);
        QPainter p(&i);
        p.drawRect(1, 1, 17, 11);
        return i;
    }())));
    m_rounded->setIcon(QIcon(QPixmap::fromImage([] {
        QImage i(20, 14, QImage::Format_ARGB32);
        i.fill(Qt::transparent);
        QPainter p(&i);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel offset centres the smoothed outline on whole pixels; at whole coordinates
        // it would blur across two. The shape covers the same area as the square icon.
        p.drawRoundedRect(QRectF(1.5, 1.5, 17, 11), 4, 4);
        return i;
    }())));
    m_square->setObjectName(QStringLiteral("square"));
    m_rounded->setObjectName(QStringLiteral("rounded"));
    shapes->addWidget(m_square);
    shapes->addWidget(m_rounded);
    borderLayout->addLayout(shapes);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(new QLabel(Tr("Width"), border));
    widthRow->addWidget(m_width);
    borderLayout->addLayout(widthRow);
    grid->addWidget(border, 1, 2);

    auto* offsets = new QGridLayout;
    offsets->addWidget(new QLabel(Tr("Offset X"), this), 0, 0);
    offsets->addWidget(m_offsetX, 0, 1);
    offsets->addWidget(new QLabel(Tr("Offset Y"), this), 1, 0);
    offsets->addWidget(m_offsetY, 1, 1);
    grid->addLayout(offsets, 2, 0);
    auto* testBox = new QVBoxLayout;
    testBox->addWidget(new QLabel(Tr("Test Button"), this));
    testBox->addWidget(m_test);
    grid->addLayout(testBox, 2, 1, 1, 2);

    for (QSpinBox* spin : { m_width, m_offsetX, m_offsetY })
        spin->setRange(0, 9999999);
    connect(m_square, &QRadioButton::toggled, this, [this](bool on) {
        // toggled also fires for the radio that is being switched off; only the one switched on
        // may set the kind.
        if (on)
            m_sheet.button().faceKind = BUTTON_SQUARE, m_test->update();
    });
    connect(m_rounded, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_sheet.button().faceKind = BUTTON_ROUNDED, m_test->update();
    });
    // Ties a spin box to one int32_t member of the button. The member pointer is captured by
    // value, since bind's arguments are gone when the signal arrives.
    auto bind = [this](QSpinBox* spin, int32_t SButton::*field) {
        connect(spin, &QSpinBox::valueChanged, this, [this, field](int v) {
            m_sheet.button().*field = v;
            m_test->update();
        });
    };
    bind(m_width, &SButton::lineWidth);
    bind(m_offsetX, &SButton::offsetX);
    bind(m_offsetY, &SButton::offsetY);
}

void CButtonPage2::initializePage()
{
    SButton& b = m_sheet.button();
    showCaption();
    // Read before the controls are filled, because setValue fires the handlers above and those
    // write into the button. Checking a radio does so too, and any kind other than rounded selects
    // the square one.
    const int32_t width = b.lineWidth, ox = b.offsetX, oy = b.offsetY;
    m_width->setValue(width);
    m_offsetX->setValue(ox);
    m_offsetY->setValue(oy);
    (b.faceKind == BUTTON_ROUNDED ? m_rounded : m_square)->setChecked(true);
}

bool CButtonPage2::validatePage()
{
    SButton& b = m_sheet.button();
    // Everything is written once more, since the handlers run only on changes: a control that
    // already had the right value when the page opened sent no signal.
    b.faceKind = m_rounded->isChecked() ? BUTTON_ROUNDED : BUTTON_SQUARE;
    b.caption = m_caption->text().toStdString();
    b.lineWidth = m_width->value();
    b.offsetX = m_offsetX->value();
    b.offsetY = m_offsetY->value();
    m_sheet.pageList().AppearanceNext();
    return true;
}

// The special page

CButtonPage3::CButtonPage3(CButtonSheet& sheet)
    : CaptionPage(sheet, ButtonPage::Style)
    , m_styles(new QComboBox(this))
    , m_shadow(new QCheckBox(Tr("&Shadow"), this))
    , m_shadowColour(nullptr)
{
    SButton& b = sheet.button();
    m_styles->setObjectName(QStringLiteral("styles"));
    m_styles->setIconSize(QSize(64, 24));
    auto* grid = new QGridLayout(this);
    grid->addLayout(captionRow(), 0, 0, 1, 2);
    grid->addWidget(new QLabel(Tr("Style"), this), 1, 0);
    grid->addWidget(m_styles, 1, 1);

    auto* colours = new QGroupBox(Tr("Label Color"), this);
    auto* colourLayout = new QHBoxLayout(colours);
    colourLayout->addWidget(colourButton(Tr("Up"), b.textColor, false));
    colourLayout->addWidget(colourButton(Tr("Over"), b.overTextColor, false));
    colourLayout->addWidget(colourButton(Tr("Down"), b.downTextColor, false));
    colourLayout->addWidget(m_shadow);
    // Created before the shadow check box is connected, because that handler uses the button. Its
    // click handler in turn repaints m_test, which the base class has already made.
    m_shadowColour = colourButton(Tr("Color"), b.shadowColor, false);
    colourLayout->addWidget(m_shadowColour);
    grid->addWidget(colours, 2, 0, 1, 2);
    grid->addWidget(new QLabel(Tr("Test Button"), this), 3, 0);
    grid->addWidget(m_test, 3, 1);

    connect(m_shadow, &QCheckBox::toggled, this, [this](bool on) {
        m_sheet.button().shadowColor = ShadowColourFor(on);
        m_shadowColour->setEnabled(on);
        showSwatch(m_shadowColour, m_sheet.button().shadowColor);
        m_test->update();
    });
    // activated comes from the user's choice only, so setCurrentIndex in initializePage does not
    // apply a style by itself.
    connect(m_styles, &QComboBox::activated, this, [this](int index) { chooseStyle(index); });
}

void CButtonPage3::initializePage()
{
    SButton& b = m_sheet.button();
    const auto& folder = m_sheet.places().styleImages;
    m_styles->clear();
    // Row i of the combo box stands for m_styleNumbers[i], so both are refilled together each time
    // the page is entered.
    m_styleNumbers = ExistingButtonStyles(folder);
    for (int n : m_styleNumbers) {
        SImageItem probe;
        // A file that gives no picture still gets a row, with an empty icon, which keeps rows and
        // style numbers aligned.
        LoadPictureFile(folder / ButtonStyleFileName(n, 0), probe);
        m_styles->addItem(QIcon(QPixmap::fromImage(ItemPicture(&probe))), QString());
    }
    // A button without an up face has no style yet and gets the first one. Otherwise the style is
    // worked out from the face name: with styles 1, 2 and 5, a face of style 5 selects row 2, and
    // an unlisted one selects nothing.
    if (b.faceNames[0].empty()) {
        if (!m_styleNumbers.empty()) {
            m_styles->setCurrentIndex(0);
            chooseStyle(0);
        }
    } else {
        const auto it
            = std::find(m_styleNumbers.begin(), m_styleNumbers.end(), StyleOfFaceName(b.faceNames[0]));
        m_styles->setCurrentIndex(it == m_styleNumbers.end() ? -1 : int(it - m_styleNumbers.begin()));
    }
    showCaption();
    // kNoColor in shadowColor is how a button without a shadow is stored.
    const bool shadow = b.shadowColor != SButton::kNoColor;
    m_shadow->setChecked(shadow);
    m_shadowColour->setEnabled(shadow);
    showSwatch(m_shadowColour, b.shadowColor);
}

void CButtonPage3::chooseStyle(int index)
{
    // Applying a style needs the container, so without one the choice has no effect on the button.
    if (index < 0 || index >= int(m_styleNumbers.size()) || !m_sheet.container())
        return;
    ApplyButtonStyle(
        m_sheet.button(), m_styleNumbers[size_t(index)], m_sheet.places().styleImages, *m_sheet.container());
    m_test->update();
}

bool CButtonPage3::validatePage()
{
    SButton& b = m_sheet.button();
    b.faceKind = BUTTON_STYLE;
    b.caption = m_caption->text().toStdString();
    m_sheet.pageList().AppearanceNext();
    return true;
}

// The custom page

CButtonPage4::CButtonPage4(CButtonSheet& sheet)
    : m_sheet(sheet)
    , m_sets(new QComboBox(this))
    , m_test(new TestButtonFrame(sheet.button(), ButtonPage::Custom, this))
{
    setTitle(Tr(ButtonPageTitle(ButtonPage::Custom)));
    m_sets->setObjectName(QStringLiteral("sets"));
    m_sets->setIconSize(QSize(64, 24));
    m_test->setObjectName(QStringLiteral("testButton"));
    auto* grid = new QGridLayout(this);
    const char* names[] = { "Up", "Over", "Down" };
    // k is both the grid column and the face index: 0 up, 1 over, 2 down, the same order as
    // faceNames and faceItems.
    for (int k = 0; k < 3; ++k) {
        grid->addWidget(new QLabel(Tr(names[k]), this), 0, k);
        m_faces[size_t(k)] = new QLabel(this);
        m_faces[size_t(k)]->setFrameShape(QFrame::Box);
        m_faces[size_t(k)]->setFixedSize(96, 48);
        m_faces[size_t(k)]->setAlignment(Qt::AlignCenter);
        grid->addWidget(m_faces[size_t(k)], 1, k);
        auto* browse = new QPushButton(Tr("Browse..."), this);
        browse->setObjectName(QStringLiteral("browse%1").arg(k));
        // The local push button hides the method of the same name, hence the explicit this. k is
        // copied because the loop has ended by the time of a click.
        connect(browse, &QPushButton::clicked, this, [this, k] { this->browse(k); });
        grid->addWidget(browse, 2, k);
    }
    auto* add = new QPushButton(Tr("&Add"), this);
    auto* remove = new QPushButton(Tr("&Remove"), this);
    connect(add, &QPushButton::clicked, this, [this] { addSet(); });
    connect(remove, &QPushButton::clicked, this, [this] { removeSet(); });
    auto* setColumn = new QVBoxLayout;
    auto* setButtons = new QHBoxLayout;
    setButtons->addWidget(add);
    setButtons->addWidget(remove);
    setColumn->addLayout(setButtons);
    setColumn->addWidget(m_sets);
    setColumn->addStretch();
    grid->addLayout(setColumn, 0, 3, 3, 1);
    grid->addWidget(new QLabel(Tr("Test Button"), this), 3, 0);
    grid->addWidget(m_test, 3, 1, 1, 3);
    connect(m_sets, &QComboBox::activated, this, [this](int index) { chooseSet(index); });
}

// Rebuilds the combo box so that row i matches m_setList[i]. It ends with no row selected, so
// Remove does nothing until the user picks a set again.
void CButtonPage4::fillSetList()
{
    m_sets->clear();
    for (const CustomFaceSet& set : m_setList) {
        SImageItem probe;
        LoadPictureFile(m_sheet.places().customImages / set.up, probe);
        m_sets->addItem(QIcon(QPixmap::fromImage(ItemPicture(&probe).scaled(64, 24, Qt::KeepAspectRatio))),
            QString::fromStdString(set.up));
    }
    m_sets->setCurrentIndex(-1);
}

void CButtonPage4::initializePage()
{
    // The sets are read from the file on each forward entry, replacing the list in memory. This is
    // why both Next and Back save it first.
    m_setList = ReadCustomFaceSets(m_sheet.places().customSets);
    fillSetList();
    showFaces();
}

void CButtonPage4::SaveSets()
{
    WriteCustomFaceSets(m_sheet.places().customSets, m_setList);
}

int CButtonPage4::nextId() const
{
    return CButtonSheet::kEventPage;
}

bool CButtonPage4::validatePage()
{
    m_sheet.button().faceKind = BUTTON_CUSTOM;
    m_sheet.pageList().AppearanceNext();
    SaveSets();
    return true;
}

void CButtonPage4::cleanupPage()
{
    m_sheet.pageList().AppearanceBack();
    // Sets added or removed on this page are kept even when the user goes back.
    SaveSets();
}

void CButtonPage4::browse(int state)
{
    // The faces are redrawn only if a picture was accepted; a cancelled dialog leaves the button
    // and the display as they were.
    if (ChooseFacePicture(m_sheet.button(), state,
            [this](ImageDialogValues& values) { return RunImageDialog(this, values, m_sheet.container()); }))
        showFaces();
}

void CButtonPage4::addSet()
{
    SButton& b = m_sheet.button();
    CustomFaceSet set;
    // Offers the button's three current faces as a new set. On failure the list stays unchanged;
    // on success the set is only in memory until SaveSets runs.
    if (!AddCustomFaceSet(
            { b.faceNames[0], b.faceNames[1], b.faceNames[2] }, m_sheet.places().customImages, set))
        return;
    m_setList.push_back(set);
    fillSetList();
}

void CButtonPage4::removeSet()
{
    const int index = m_sets->currentIndex();
    // The index is -1 while no set is selected, and erasing with it would be undefined.
    if (index < 0 || index >= int(m_setList.size()))
        return;
    m_setList.erase(m_setList.begin() + index);
    fillSetList();
}

void CButtonPage4::chooseSet(int index)
{
    // As with the styles, a set can be applied only when the sheet has a container.
    if (index < 0 || index >= int(m_setList.size()) || !m_sheet.container())
        return;
    ApplyCustomFaceSet(
        m_sheet.button(), m_setList[size_t(index)], m_sheet.places().customImages, *m_sheet.container());
    showFaces();
}

void CButtonPage4::showFaces()
{
    for (size_t k = 0; k < 3; ++k) {
        const QImage picture = ItemPicture(m_sheet.button().faceItems[k]);
        // The label is 96 by 48, and the 4 pixels taken off leave room for its frame, so a picture
        // gets 92 by 44. One of 200 by 100 is limited by its height and becomes 88 by 44. A face
        // without a picture clears the label instead of scaling a null image.
        m_faces[k]->setPixmap(picture.isNull()
                ? QPixmap()
                : QPixmap::fromImage(picture.scaled(
                    m_faces[k]->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    // Callers change the faces and then rely on showFaces to repaint the preview as well.
    m_test->update();
}

} // namespace kv
