// Writes the sample projects into the program folder:
//   samples/<Name>/<Name>.kvr
// Each is a short recording of a made-up program window, drawn here frame by
// frame and packed as a recording packs its blocks, with a pointer track
// (moves, clicks, key presses), a note, a shape and a button whose action
// plays the movie again. Everything is drawn by this program; nothing is
// read. Usage: make_samples <output folder>
#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_action.h"
#include "objects/s_button.h"
#include "objects/s_dim.h"
#include "objects/s_ellips.h"
#include "objects/s_rect.h"
#include "objects/shap_kind_registry.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Size of the recorded area. Painters, frame comparison and the document's capture and canvas
// rectangles all use these two values, so the layouts below have to fit inside 480 by 320.
constexpr int kWidth = 480, kHeight = 320;
// Times in the painters, pointer stops and object calls count from the sample's start. This offset
// is added only where a time goes into the document: a stop at 1200 is stored as 2200.
constexpr uint32_t kStart = 1000; // ms on the recording clock
constexpr uint32_t kStep = 100; // one frame every 100 ms

const QColor kDesk(58, 110, 165);
const QColor kFace(236, 236, 236);
const QColor kTitle(44, 62, 80);

// A point the pointer passes at a given time. A click or key press is a stop of its own kind, and
// two stops at the same place hold the pointer still between them.
struct PointerStop {
    uint32_t at; // ms after the start
    QPoint where;
    kv::SampleKind kind = kv::SAMPLE_MOVE;
};

// The pointer's place at a time: straight between its stops.
QPoint PointerAt(const std::vector<PointerStop>& stops, uint32_t t)
{
    // Needs at least one stop, and stops in ascending time. Up to the first stop the pointer rests
    // there.
    if (t <= stops.front().at)
        return stops.front().where;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].at) {
            const PointerStop& a = stops[i - 1];
            const PointerStop& b = stops[i];
            // The division cannot be by zero: t is later than a.at, or an earlier turn would have
            // returned, and no later than b.at. In GameMine at t = 1500, between (155, 217) at
            // 1200 and (257, 149) at 2100, f is 1/3 and the result is (189, 194).
            const double f = double(t - a.at) / double(b.at - a.at);
            return QPoint(int(std::lround(a.where.x() + f * (b.where.x() - a.where.x()))),
                int(std::lround(a.where.y() + f * (b.where.y() - a.where.y()))));
        }
    return stops.back().where;
}

QFont Font(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Sized in pixels, not points, so the text keeps its proportion to the pixel rectangles it is
    // drawn in, whatever resolution the platform reports.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A program window filling the recorded area: title bar and face.
void PaintWindow(QPainter& p, const QString& title)
{
    // Covers the whole picture, which WriteSample hands over uninitialised. Painters call
    // PaintWindow first for that reason; pixels left unpainted would hold leftover memory and show
    // up as changes between frames.
    p.fillRect(0, 0, kWidth, kHeight, kDesk);
    const QRect window(12, 10, kWidth - 24, kHeight - 20);
    p.fillRect(window, kFace);
    p.fillRect(window.left(), window.top(), window.width(), 26, kTitle);
    p.setPen(Qt::white);
    p.setFont(Font(13, true));
    p.drawText(QRect(window.left() + 10, window.top(), window.width() - 20, 26), Qt::AlignVCenter, title);
    p.setPen(QColor(120, 120, 120));
    // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's width and
    // height, so the rectangle is shrunk by one to keep the border on the window's own edge.
    p.drawRect(window.adjusted(0, 0, -1, -1));
}

// Leaves the painter with a black pen, the 12-pixel font and no brush. PaintForm relies on that
// font for the text it draws after the button.
void PaintButton(QPainter& p, const QRect& r, const QString& text, bool down)
{
    p.setPen(QColor(110, 110, 110));
    p.setBrush(down ? QColor(190, 200, 215) : QColor(250, 250, 250));
    p.drawRoundedRect(r, 4, 4);
    p.setPen(Qt::black);
    p.setFont(Font(12));
    p.drawText(r, Qt::AlignCenter, text);
    p.setBrush(Qt::NoBrush);
}

// What one sample shows: its window at a time (ms after the start), the
// pointer's stops and the objects placed on it.
struct Sample {
    const char* name;
    // A multiple of kStep, so the last frame and the last pointer sample fall exactly on the end.
    uint32_t length; // ms
    // Has to give the same picture for the same time, with no state kept between calls:
    // WriteSample compares the results of successive calls to find what changed.
    std::function<void(QPainter&, uint32_t)> paint;
    // In ascending time and never empty, as PointerAt requires.
    std::vector<PointerStop> pointer;
    std::function<void(kv::ShapList&)> objects;
};

// --- GameMine: uncovering squares of a small mine field.
constexpr int kCell = 34, kCols = 8, kRows = 6;
const QPoint kGrid(104, 64);
// Indexed [row][column]. -1 is a mine; other values count the mines among the up to eight
// neighbours, such as the 2 in row 3, column 6, which touches the mines at row 2, column 7 and row
// 4, column 5.
const int kCounts[kRows][kCols] = {
    { 0, 0, 1, -1, 1, 0, 0, 0 },
    { 0, 0, 1, 1, 1, 0, 1, 1 },
    { 1, 1, 0, 0, 0, 0, 1, -1 },
    { -1, 1, 0, 0, 1, 1, 2, 1 },
    { 1, 1, 0, 0, 1, -1, 1, 0 },
    { 0, 0, 0, 0, 1, 1, 1, 0 },
};
// Takes the column first, the reverse of the index order of kCounts. CellCentre(6, 3) is (104 +
// 204 + 17, 64 + 102 + 17) = (325, 183).
QPoint CellCentre(int col, int row)
{
    return kGrid + QPoint(col * kCell + kCell / 2, row * kCell + kCell / 2);
}
struct Uncover {
    uint32_t at;
    int col, row;
};
// Drives both the picture and the pointer: PaintMines opens squares at these times and Samples
// puts a click on the same squares, so a change here keeps the two together.
const std::vector<Uncover> kUncovers = { { 1200, 1, 4 }, { 2200, 4, 2 }, { 3200, 6, 3 }, { 4200, 2, 1 } };

void PaintMines(QPainter& p, uint32_t t)
{
    PaintWindow(p, QStringLiteral("Mines"));
    // The field starts closed on every call and the clicks up to t are played again, which makes
    // the picture depend on t alone.
    bool open[kRows][kCols] = {};
    // A click opens the square and, on a zero, the zeros around it.
    std::function<void(int, int)> flood = [&](int c, int r) {
        // The range tests come before the array accesses, since the recursion also asks for
        // squares beyond the edges. Mines stay covered.
        if (c < 0 || r < 0 || c >= kCols || r >= kRows || open[r][c] || kCounts[r][c] < 0)
            return;
        // Marked before the recursion. Neighbouring zeros call each other, and the loop below also
        // visits this square itself, so without the mark the calls would not end.
        open[r][c] = true;
        if (kCounts[r][c] == 0)
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    flood(c + dc, r + dr);
    };
    int opened = 0;
    for (const Uncover& u : kUncovers)
        if (t >= u.at) {
            flood(u.col, u.row);
            // Counts the clicks made so far, not the squares they opened.
            ++opened;
        }
    p.setFont(Font(15, true));
    // Indexed by the count, so it covers 0 to 3; a field with a higher count in kCounts needs more
    // colours here.
    static const QColor numberColours[]
        = { Qt::black, QColor(30, 60, 200), QColor(20, 130, 40), QColor(200, 30, 30) };
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const QRect cell(kGrid.x() + c * kCell, kGrid.y() + r * kCell, kCell - 2, kCell - 2);
            if (open[r][c]) {
                p.fillRect(cell, QColor(214, 214, 214));
                if (kCounts[r][c] > 0) {
                    p.setPen(numberColours[kCounts[r][c]]);
                    p.drawText(cell, Qt::AlignCenter, QString::number(kCounts[r][c]));
                }
            } else {
                p.fillRect(cell, QColor(160, 176, 200));
                // A lighter strip over the top three pixel rows gives covered squares a raised
                // look: the bottom edge moves up by the height less 3.
                p.fillRect(cell.adjusted(0, 0, 0, -cell.height() + 3), QColor(200, 212, 230));
            }
        }
    p.setPen(Qt::black);
    p.setFont(Font(12));
    p.drawText(QRect(kGrid.x(), kGrid.y() + kRows * kCell + 6, kCols * kCell, 20), Qt::AlignLeft,
        QStringLiteral("Moves: %1").arg(opened));
}

// --- record: filling in a form and saving it.
const QString kNameText = QStringLiteral("Ada Byron");
const QString kPhoneText = QStringLiteral("555 0142");
// kKeyStep is longer than kStep so that no two key presses fall into the same 100 ms step, where
// WriteSample could keep only one of them.
constexpr uint32_t kTypeName = 900, kTypePhone = 2600, kKeyStep = 120, kSaveAt = 4300;
const QRect kNameField(150, 84, 250, 28), kPhoneField(150, 134, 250, 28), kSave(300, 240, 100, 30);

QString Typed(const QString& text, uint32_t from, uint32_t t)
{
    // Returns early because the times are unsigned: t - from would wrap to a huge number.
    if (t < from)
        return {};
    // The first character appears at `from` itself. For the name at t = 1140, (1140 - 900) / 120 +
    // 1 = 3 gives "Ada". Past the end of the text, left() returns all of it.
    return text.left(int((t - from) / kKeyStep) + 1);
}

void PaintForm(QPainter& p, uint32_t t)
{
    PaintWindow(p, QStringLiteral("New contact"));
    p.setFont(Font(12));
    p.setPen(Qt::black);
    p.drawText(
        QRect(40, kNameField.top(), 100, kNameField.height()), Qt::AlignVCenter, QStringLiteral("Name:"));
    p.drawText(
        QRect(40, kPhoneField.top(), 100, kPhoneField.height()), Qt::AlignVCenter, QStringLiteral("Phone:"));
    // The focus moves at 2300, the time of the click on the phone field in Samples.
    const bool phoneFocus = t >= kTypePhone - 300;
    for (const auto& [field, text, focus] :
        { std::tuple { kNameField, Typed(kNameText, kTypeName, t), !phoneFocus },
            std::tuple { kPhoneField, Typed(kPhoneText, kTypePhone, t), phoneFocus } }) {
        p.setPen(focus && t >= kTypeName - 300 ? QColor(40, 110, 220) : QColor(140, 140, 140));
        p.setBrush(Qt::white);
        p.drawRect(field);
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::black);
        p.drawText(field.adjusted(6, 0, -6, 0), Qt::AlignVCenter, text);
    }
    // The button looks pressed from the click at 4300 until 4500, which is two frames, and then
    // the confirmation takes over.
    PaintButton(p, kSave, QStringLiteral("Save"), t >= kSaveAt && t < kSaveAt + 200);
    if (t >= kSaveAt + 200) {
        p.setPen(QColor(20, 120, 40));
        p.drawText(QRect(40, 240, 240, 30), Qt::AlignVCenter, QStringLiteral("Saved."));
    }
}

// --- Mask: dimming all of a picture but a chosen part.
const QRect kPicture(40, 50, 400, 240);
const QPoint kDragFrom(150, 110), kDragTo(330, 230);
// Shared by PaintMask and the pointer stops in Samples, so that the pointer stays on the moving
// corner of the selection.
constexpr uint32_t kDragStart = 1000, kDragEnd = 2800;

void PaintLandscape(QPainter& p)
{
    QLinearGradient sky(kPicture.topLeft(), kPicture.bottomLeft());
    sky.setColorAt(0, QColor(120, 180, 240));
    sky.setColorAt(1, QColor(230, 240, 250));
    p.fillRect(kPicture, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 60));
    p.drawEllipse(QPoint(kPicture.right() - 80, kPicture.top() + 60), 28, 28);
    QPainterPath hills;
    hills.moveTo(kPicture.left(), kPicture.bottom());
    hills.lineTo(kPicture.left(), kPicture.top() + 170);
    hills.quadTo(kPicture.left() + 120, kPicture.top() + 110, kPicture.left() + 220, kPicture.top() + 170);
    hills.quadTo(kPicture.left() + 320, kPicture.top() + 130, kPicture.right() + 1, kPicture.top() + 160);
    // QRect's right() and bottom() name the last pixel inside, hence the + 1 to make the hills
    // reach the picture's edge.
    hills.lineTo(kPicture.right() + 1, kPicture.bottom() + 1);
    p.setBrush(QColor(70, 150, 80));
    p.drawPath(hills);
    p.setBrush(Qt::NoBrush);
}

void PaintMask(QPainter& p, uint32_t t)
{
    PaintWindow(p, QStringLiteral("Picture - choose the part to keep"));
    p.save();
    // Keeps the landscape, the dimming and the dashes inside the picture; restore() at the end
    // lifts the clip again.
    p.setClipRect(kPicture);
    PaintLandscape(p);
    if (t >= kDragStart) {
        // Held at 1 after the drag, so the selection stays put. At t = 1900, f is 900 / 1800 = 0.5
        // and the corner is (150 + 90, 110 + 60) = (240, 170), where PointerAt puts the pointer
        // too.
        const double f = std::min(1.0, double(t - kDragStart) / double(kDragEnd - kDragStart));
        const QPoint corner = kDragFrom + (kDragTo - kDragFrom) * f;
        const QRect keep = QRect(kDragFrom, corner).normalized();
        if (t > kDragEnd) {
            QPainterPath outside;
            outside.addRect(kPicture);
            // A painter path fills by the odd-even rule unless told otherwise, so the second
            // rectangle inside the first becomes a hole and only the area around the selection is
            // dimmed.
            outside.addRect(keep);
            p.fillPath(outside, QColor(0, 0, 0, 150));
        }
        QPen dashes(Qt::white, 1, Qt::DashLine);
        // The offset grows by one each frame, which makes the dashes travel along the outline.
        dashes.setDashOffset(double(t / kStep));
        p.setPen(dashes);
        p.drawRect(keep);
    }
    p.restore();
}

// --- Alpha: three see-through discs, and a slider that makes them more so.
const QRect kTrack(120, 262, 240, 6);
constexpr uint32_t kSlideStart = 1600, kSlideEnd = 3600;

int OpacityAt(uint32_t t)
{
    if (t <= kSlideStart)
        return 100;
    const double f = std::min(1.0, double(t - kSlideStart) / double(kSlideEnd - kSlideStart));
    // Falls from 100 to 30 per cent and stays there. Halfway, at t = 2600, f * 70 is 35 and the
    // result 65.
    return 100 - int(std::lround(f * 70));
}

void PaintAlpha(QPainter& p, uint32_t t)
{
    PaintWindow(p, QStringLiteral("Colour mixer"));
    const QRect board(60, 48, 360, 196);
    for (int y = board.top(); y < board.bottom(); y += 14)
        for (int x = board.left(); x < board.right(); x += 14)
            p.fillRect(QRect(x, y, 14, 14).intersected(board),
                ((x - board.left()) / 14 + (y - board.top()) / 14) % 2 ? QColor(200, 200, 200) : Qt::white);
    const int opacity = OpacityAt(t);
    // The discs slide together during the first second and a half.
    const double gather = std::min(1.0, double(t) / 1500.0);
    const QPoint centre = board.center();
    const QColor colours[] = { QColor(230, 40, 40), QColor(40, 180, 60), QColor(40, 90, 230) };
    for (int i = 0; i < 3; ++i) {
        // The discs sit 120 degrees apart. As y grows downwards, -90 degrees puts the first one
        // straight above the centre.
        const double angle = (-90.0 + 120.0 * i) * M_PI / 180.0;
        // The distance from the centre shrinks from 90 to 35 pixels, less than the radius of 52,
        // so the discs end up overlapping.
        const double reach = 90.0 - 55.0 * gather;
        const QPointF at(centre.x() + reach * std::cos(angle), centre.y() + reach * std::sin(angle));
        QColor c = colours[i];
        c.setAlpha(opacity * 255 / 100);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(at, 52.0, 52.0);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    p.setFont(Font(12));
    p.drawText(QRect(30, kTrack.top() - 10, 86, 24), Qt::AlignVCenter, QStringLiteral("Opacity"));
    p.drawText(QRect(kTrack.right() + 14, kTrack.top() - 10, 60, 24), Qt::AlignVCenter,
        QStringLiteral("%1 %").arg(opacity));
    p.fillRect(kTrack, QColor(150, 150, 150));
    const int knob = kTrack.left() + kTrack.width() * opacity / 100;
    PaintButton(p, QRect(knob - 7, kTrack.top() - 9, 14, 24), QString(), false);
}

// The same formula as the knob in PaintAlpha; the two have to change together or the pointer
// leaves the knob. Both run evenly over time: at 65 per cent the knob is at 276, midway between
// SliderX(100) = 360 and SliderX(30) = 192.
int SliderX(int opacity)
{
    return kTrack.left() + kTrack.width() * opacity / 100;
}

// --- The objects.
QRect Corners(int x1, int y1, int x2, int y2)
{
    // Both corners belong to the rectangle, so right() and bottom() give back x2 and y2. Four
    // plain numbers in a QRect mean x, y, width and height instead; Samples uses both forms.
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

kv::LogFont NoteFont()
{
    return kv::LogFont::pointFont(100, "DejaVu Sans");
}

// Times count from the sample's start. `body` is the note's box and `tip` the point it refers to,
// both in picture pixels. The list takes ownership of the note.
void AddNote(kv::ShapList& shapes, uint32_t from, uint32_t to, QRect body, QPoint tip, const char* text)
{
    auto note = std::make_unique<kv::SDim>(int32_t(kStart + from), int32_t(kStart + to));
    note->x1 = body.left(), note->y1 = body.top(), note->x2 = body.right(), note->y2 = body.bottom();
    note->tipX = tip.x(), note->tipY = tip.y();
    note->text = text;
    note->font = NoteFont();
    // Colours are 0xBBGGRRAA.
    note->fillColor = 0xB4F5FFFF;
    // Blue 0x20, green 0x60, red 0x80, alpha 0xFF: an opaque brown.
    note->lineColor = 0x206080FF;
    shapes.AddFirst(std::move(note));
}

// Works for shape classes that are built from a start and an end time and have these corner, line
// and fill fields; used with SRect and SEllips.
template <class Frame>
void AddFrameShape(kv::ShapList& shapes, uint32_t from, uint32_t to, QRect r, uint32_t colour)
{
    auto shape = std::make_unique<Frame>(int32_t(kStart + from), int32_t(kStart + to));
    shape->x1 = r.left(), shape->y1 = r.top(), shape->x2 = r.right(), shape->y2 = r.bottom();
    shape->lineColor = colour;
    shape->lineWidth = 3;
    shape->fillColor = 0xFFFFFF00; // no fill
    shapes.AddFirst(std::move(shape));
}

void AddReplayButton(kv::ShapList& shapes, uint32_t from, uint32_t to, QRect r, const char* caption)
{
    auto button = std::make_unique<kv::SButton>(int32_t(kStart + from), int32_t(kStart + to));
    button->x1 = r.left(), button->y1 = r.top(), button->x2 = r.right(), button->y2 = r.bottom();
    button->faceKind = kv::BUTTON_SQUARE;
    button->caption = caption;
    button->font = NoteFont();
    // The same colour for all three faces, so the button keeps its colour under the pointer and
    // while pressed.
    button->fillColor = button->overFaceColor = button->downFaceColor = 0xDC8C3CFF;
    button->textColor = 0xFFFFFFFF;
    auto rewind = std::make_unique<kv::SEvent>();
    rewind->kind = kv::EVENT_GOTOFRAME;
    rewind->value = 0;
    auto play = std::make_unique<kv::SEvent>();
    play->kind = kv::EVENT_PLAY;
    // Going back to frame 0 is put ahead of playing, so that the movie starts over instead of
    // running on from the button's time.
    button->actions.events.push_back(std::move(rewind));
    button->actions.events.push_back(std::move(play));
    shapes.AddFirst(std::move(button));
}

// Builds the four samples. Pointer stops and objects take their times and places from the
// constants the painters use, so what the pointer does matches what the picture shows. Literal
// times, such as those of the notes, have to be adjusted by hand when a scene changes.
std::vector<Sample> Samples()
{
    std::vector<Sample> list;
    {
        std::vector<PointerStop> pointer { { 0, { 420, 290 } } };
        for (const Uncover& u : kUncovers) {
            // The pointer arrives 100 ms early and rests on the square, so the click does not
            // happen in mid-movement.
            pointer.push_back({ u.at - 100, CellCentre(u.col, u.row) });
            pointer.push_back({ u.at, CellCentre(u.col, u.row), kv::SAMPLE_CLICK });
        }
        pointer.push_back({ 5200, { 400, 120 } });
        list.push_back(
            { "GameMine", 5600, PaintMines, pointer, [](kv::ShapList& shapes) {
                 AddNote(shapes, 300, 2000, Corners(300, 36, 460, 92), CellCentre(1, 4) + QPoint(8, -8),
                     "Click a square to uncover it.");
                 const QPoint c = CellCentre(6, 3);
                 AddFrameShape<kv::SRect>(shapes, 3200, 4400, { c.x() - 20, c.y() - 20, 40, 40 }, 0x3030E0FF);
                 AddReplayButton(shapes, 4800, 5600, Corners(180, 140, 300, 176), "Play again");
             } });
    }
    {
        std::vector<PointerStop> pointer { { 0, { 60, 290 } }, { 600, kNameField.center() },
            { 700, kNameField.center(), kv::SAMPLE_CLICK } };
        // Follows the schedule of Typed. The second key, at 1020, goes into the sample for t =
        // 1000, and its character first shows in the frame at 1100, so a press never comes after
        // its letter.
        for (int i = 0; i < kNameText.size(); ++i)
            pointer.push_back({ kTypeName + uint32_t(i) * kKeyStep, kNameField.center(), kv::SAMPLE_KEY });
        pointer.push_back({ kTypePhone - 400, kPhoneField.center() });
        pointer.push_back({ kTypePhone - 300, kPhoneField.center(), kv::SAMPLE_CLICK });
        for (int i = 0; i < kPhoneText.size(); ++i)
            pointer.push_back({ kTypePhone + uint32_t(i) * kKeyStep, kPhoneField.center(), kv::SAMPLE_KEY });
        pointer.push_back({ kSaveAt - 100, kSave.center() });
        pointer.push_back({ kSaveAt, kSave.center(), kv::SAMPLE_CLICK });
        pointer.push_back({ 5400, kSave.center() + QPoint(40, 30) });
        list.push_back({ "record", 5600, PaintForm, pointer, [](kv::ShapList& shapes) {
                            AddNote(shapes, 200, 2400, Corners(150, 180, 420, 232),
                                kNameField.center() + QPoint(0, 14), "Type the name, then the phone number.");
                            AddFrameShape<kv::SEllips>(
                                shapes, 3800, 4800, kSave.adjusted(-14, -10, 14, 10), 0x3030E0FF);
                            AddReplayButton(shapes, 4900, 5600, Corners(40, 190, 140, 226), "Watch again");
                        } });
    }
    {
        const std::vector<PointerStop> pointer { { 0, { 440, 300 } }, { kDragStart - 100, kDragFrom },
            { kDragStart, kDragFrom }, { kDragEnd, kDragTo }, { kDragEnd + 100, kDragTo, kv::SAMPLE_CLICK },
            { 4400, { 420, 300 } } };
        list.push_back({ "Mask", 5000, PaintMask, pointer, [](kv::ShapList& shapes) {
                            AddNote(shapes, 200, 1800, Corners(250, 56, 430, 112), kDragFrom + QPoint(6, 0),
                                "Drag across the part to keep.");
                            // Appears at 3000, after the dimming has begun, and frames the
                            // selection with a margin of 6 pixels.
                            AddFrameShape<kv::SRect>(shapes, 3000, 4200,
                                QRect(kDragFrom, kDragTo).adjusted(-6, -6, 6, 6), 0x20C0F0FF);
                            AddReplayButton(shapes, 4300, 5000, Corners(60, 60, 180, 96), "Play again");
                        } });
    }
    {
        const std::vector<PointerStop> pointer { { 0, { 440, 120 } },
            { kSlideStart - 200, { SliderX(100), kTrack.center().y() } },
            { kSlideStart, { SliderX(100), kTrack.center().y() } },
            { kSlideEnd, { SliderX(30), kTrack.center().y() } },
            { kSlideEnd + 100, { SliderX(30), kTrack.center().y() }, kv::SAMPLE_CLICK },
            { 4600, { 430, 200 } } };
        list.push_back({ "Alpha", 5000, PaintAlpha, pointer, [](kv::ShapList& shapes) {
                            AddNote(shapes, 1200, 3200, Corners(300, 52, 462, 108),
                                { SliderX(80), kTrack.top() - 4 }, "Slide to let the board show through.");
                            AddFrameShape<kv::SEllips>(shapes, 3700, 4600, { 170, 70, 140, 150 }, 0x303030FF);
                            AddReplayButton(shapes, 4300, 5000, Corners(40, 50, 160, 86), "Play again");
                        } });
    }
    return list;
}

// The rectangle where two frames differ; empty when they are the same.
QRect ChangedArea(const QImage& a, const QImage& b)
{
    // Starts out inside out, so the first differing pixel sets all four sides; a `right` still at
    // -1 means that none was found. Both pictures have to be kWidth by kHeight with 32 bits per
    // pixel. Differences at (10, 5) and (20, 8) give a rectangle of 11 by 4 pixels.
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y) {
        const auto* ra = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < kWidth; ++x)
            if (ra[x] != rb[x]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// One block of the picture, packed as a recording packs it.
void AddBlock(kv::rect_item& frame, const QImage& picture, const QRect& area)
{
    kv::SurfacePtr part = kv::surface_alloc(area.width(), area.height(), 32, 0xFF0000, 0xFF00, 0xFF);
    // Copied row by row because the area is usually narrower than the picture, whose rows also
    // hold pixels to its left and right. A pixel takes 4 bytes.
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(
            part->row(y), picture.constScanLine(area.top() + y) + area.left() * 4, size_t(area.width()) * 4);
    const int i = frame.count++;
    frame.kinds[size_t(i)] = kv::BLOCK_PACKED;
    // Block rectangles exclude their right and bottom edges while QRect includes them: an area
    // from (10, 5) to (20, 8) is stored as 10, 5, 21, 9.
    frame.rects[size_t(i)] = { area.left(), area.top(), area.right() + 1, area.bottom() + 1 };
    frame.data[size_t(i)] = kv::lossless_encode(*part, kv::PACK_LZO);
}

// Renders a sample into a document and saves it: first the frames, then the pointer track, then
// the objects. Returns false when the document has no project objects or cannot be saved.
bool WriteSample(const fs::path& samples, const Sample& sample)
{
    kv::glimpser doc;
    doc.name = sample.name;
    doc.folder = (samples / sample.name).string();
    doc.screen_rect = { 0, 0, 1280, 800 };
    doc.capture_rect = doc.canvas_rect = { 0, 0, kWidth, kHeight };
    doc.start_time = kStart;

    QImage previous;
    for (uint32_t t = 0; t <= sample.length; t += kStep) {
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        {
            // The inner block ends the painter before the picture is compared and copied.
            QPainter p(&picture);
            sample.paint(p, t);
        }
        const QRect changed
            = previous.isNull() ? QRect(0, 0, kWidth, kHeight) : ChangedArea(previous, picture);
        // The first frame stores the whole picture, later ones only the rectangle that changed. A
        // step without a change adds no frame, so the frames' times may have gaps.
        if (!changed.isEmpty()) {
            auto frame = std::make_unique<kv::rect_item>();
            frame->time = kStart + t;
            AddBlock(*frame, picture, changed);
            doc.frames.push_back(std::move(frame));
        }
        previous = picture;
    }

    // One sample every 100 ms (the file keeps times in steps of 100): a
    // click or key press where the pointer has one in that step, else a move.
    for (uint32_t t = 0; t <= sample.length; t += kStep) {
        kv::SampleKind kind = kv::SAMPLE_MOVE;
        // Both times are cut down to their step, so a key at 1020 matches t = 1000. With several
        // clicks or keys in a step, the last one in the list wins.
        for (const PointerStop& s : sample.pointer)
            if (s.kind != kv::SAMPLE_MOVE && s.at / kStep == t / kStep)
                kind = s.kind;
        const QPoint at = PointerAt(sample.pointer, t);
        doc.track.samples.push_back({ int16_t(at.x()), int16_t(at.y()), 0, kind, kStart + t });
    }

    kv::ProjectObjects* objects = kv::projectObjectsOf(doc);
    if (!objects)
        return false;
    sample.objects(objects->Shapes());
    doc.update_duration();

    std::error_code ec;
    fs::create_directories(doc.folder, ec);
    if (!doc.save()) {
        std::fprintf(stderr, "make_samples: %s could not be written\n", doc.file_path().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples <output folder>\n");
        return 2;
    }
    // Has to be set before the application object is built, as Qt picks its platform plugin there.
    // The offscreen plugin needs no display, and the application object is needed for drawing
    // text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // These two calls come before the first document is made; WriteSample fails if
    // projectObjectsOf finds nothing.
    kv::RegisterBuiltinShapKinds();
    kv::installProjectObjects();
    const fs::path samples = fs::path(argv[1]) / "samples";
    // Stops at the first failure with exit code 1; samples already written stay in the folder.
    for (const Sample& sample : Samples())
        if (!WriteSample(samples, sample))
            return 1;
    return 0;
}
