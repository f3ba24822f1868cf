// The project file of glimpser: save, load, serialize and read_first_frame.
//
// Layout (little-endian; V = the file's version; every field is written, so a
// written file is always of the current version):
//   magic 481569, V, then the header fields (project_header.h), the cursor
//   track, the frame count and the frames, the objects, the stop-flag count
//   and the stop flags (times), and for V >= 7 the actions.
//
// Reading: the first pointer sample takes the header's start time, and so
// does the first frame.
//
// Damage: a header that ends early throws ArchiveException out of the read.
// From the frames on, the read keeps what came before the damage, tells the
// user and succeeds; a frame that cannot be held ends it with false. Picture
// blocks that cannot be shown are left out, and the user is told how many
// frames lost one.
#include "core/document/archive_version.h"
#include "core/document/cursor_style.h"
#include "core/document/frame_picture.h"
#include "core/document/glimpser.h"

#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"

#include <new>

namespace kv {
namespace {

constexpr const char* kDamagedFileText = "There are some errors in the file. Part of the data might be lost.";

// The main message box with a file error, cut to 255 bytes like the
// system's error texts, never inside a UTF-8 sequence.
void showFileError(std::string text)
{
    if (text.size() > 255) {
        size_t n = 255;
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
            --n;
        text.resize(n);
    }
    appServices().ShowMainMessageBox(text, MB_OK);
}

// Names the file when the read came from one, and how many frames lost a
// picture block.
void showDamagedFile(const std::string& file, int damagedFrames)
{
    appServices().ShowMainMessageBox(damaged_file_text(file, damagedFrames), MB_OK);
}

} // namespace

std::string damaged_file_text(const std::string& file, int damagedFrames)
{
    std::string text = kDamagedFileText;
    appServices().TranslateString(text);
    if (!file.empty())
        text += "\n" + ShownName(file);
    if (damagedFrames > 0) {
        text += '\n';
        text += Translated("Damaged frames, which show the picture before them:");
        text += ' ';
        text += std::to_string(damagedFrames);
    }
    return text;
}

void glimpser::report_unreadable_block()
{
    if (m_unreadableBlockReported.exchange(true))
        return;
    appServices().PostMainMessageBox(damaged_file_text(file_path().string(), 0) + "\n"
            + Translated(
                "A picture in the movie could not be unpacked: the picture before it shows in its place."),
        MB_OK);
}

std::filesystem::path glimpser::file_path() const
{
    return std::filesystem::path(folder) / (name + (extension.empty() ? std::string(".kvr") : extension));
}

bool glimpser::save()
{
    AtomicFile file(file_path());
    if (file.failed()) {
        showFileError(file.result().error);
        return false;
    }
    new_recording = 0;
    try {
        Archive ar = Archive::forWriting(file.stream());
        if (!serialize(ar))
            return false; // the frame's fault is in the message log; the old file stays
        ar.close();
    } catch (const ArchiveException& e) {
        showFileError(file.failed() ? file.result().error
                                    : "Cannot save " + ShownName(file_path().string()) + ": " + e.what());
        return false;
    }
    if (FileResult committed = file.commit(); !committed) {
        showFileError(committed.error);
        return false;
    }
    // Only now that the new file is in place may the files it no longer
    // names go.
    objects->deleteObsoleteFiles(folder);
    return true;
}

bool glimpser::load(const std::filesystem::path& path)
{
    m_loadFailure.clear();
    std::optional<Archive> ar;
    try {
        ar.emplace(Archive::forReading(path));
    } catch (const ArchiveException& e) {
        m_loadFailure = Translated("The file cannot be read:") + " " + e.what();
        return false;
    }
    const std::filesystem::path full = std::filesystem::absolute(path).lexically_normal();
    RemoveStaleTemporaries(full);
    // Whatever the read gives, also when it throws, the document names the
    // file that was opened, never the name and folder stored inside it.
    auto nameAfterFile = [&] {
        m_readingFolder.clear();
        m_readingFile.clear();
        folder = full.parent_path().string();
        name = full.stem().string();
        extension = full.extension().string();
    };
    m_readingFolder = full.parent_path().string();
    m_readingFile = full.string();
    magic = 0; // until the file has shown its own
    bool ok;
    try {
        ok = serialize(*ar);
    } catch (const ArchiveException& e) {
        nameAfterFile();
        m_loadFailure = magic != kProjectMagic ? Translated("The file is not a project.")
            : e.cause() == ArchiveException::Cause::EndOfFile
            ? Translated("The file is cut short.")
            : Translated("The file is damaged:") + " " + e.what();
        throw;
    } catch (...) {
        nameAfterFile();
        throw;
    }
    nameAfterFile();
    if (!ok)
        m_loadFailure = magic != kProjectMagic ? Translated("The file is not a project.")
                                               : Translated("The file is damaged.");
    return ok;
}

bool glimpser::serialize(Archive& ar)
{
    return ar.isStoring() ? writeFile(ar) : readFile(ar);
}

bool glimpser::writeFile(Archive& ar)
{
    ar.writeInt32(kProjectMagic);
    ar.writeInt32(kCurrentFileVersion);
    serializeHeaderFields(ar, *this, kCurrentFileVersion);
    track.serialize(ar);

    stored_frame_count = frame_count();
    ar.writeInt32(stored_frame_count);
    for (const auto& frame : frames) {
        if (!frame) {
            msglog_add("glimpser::serialize ERROR[0]");
            return false;
        }
        if (!frame->serialize(ar))
            return false;
    }

    objects->serializeObjects(ar, kCurrentFileVersion);
    ar.writeInt32(int32_t(stop_flags.size()));
    for (uint32_t t : stop_flags)
        ar.writeUInt32(round_down_100(t));
    objects->serializeActions(ar, kCurrentFileVersion);
    return true;
}

void glimpser::readHeader(Archive& ar)
{
    version = ar.readInt32();
    set_archive_version(version);
    serializeHeaderFields(ar, *this, version);
    if (!m_readingFolder.empty())
        folder = m_readingFolder;
    track.serialize(ar);
    if (!track.samples.empty())
        track.samples.front().time = start_time;
    stored_frame_count = ar.readInt32();
}

bool glimpser::readFile(Archive& ar)
{
    magic = ar.readInt32();
    if (magic != kProjectMagic)
        return false;
    readHeader(ar);
    // A style whose picture is missing falls back to the recorded pointer.
    cursor_style_bitmap = load_cursor_style_bitmap(cursor_style);
    if (!cursor_style_bitmap)
        cursor_style = 0;
    bool cutShort = false;
    try {
        if (!readBody(ar))
            return false;
    } catch (const ArchiveException&) {
        cutShort = true;
    }
    // A block that does not unpack, or unpacks to another size than its
    // rectangle (a few bytes can announce a picture of a hundred million
    // pixels), is damage: it is left out and its place keeps the picture
    // before it.
    const int damagedFrames = remove_damaged_blocks(frames);
    if (cutShort || damagedFrames > 0)
        showDamagedFile(m_readingFile, damagedFrames);
    if (!cutShort)
        rebuild_click_sounds();
    version = kCurrentFileVersion;
    return true;
}

bool glimpser::readBody(Archive& ar)
{
    const int32_t v = version;
    uint32_t previous = 0;
    for (int32_t i = 0; i < stored_frame_count; ++i) {
        std::unique_ptr<rect_item> frame;
        try {
            frame = std::make_unique<rect_item>();
        } catch (const std::bad_alloc&) {
            msglog_add("glimpser::serialize ERROR[1]");
            return false;
        }
        if (!frame->serialize(ar)) {
            msglog_add("glimpser::serialize ERROR[2]");
            return false;
        }
        if (frame->time <= previous)
            frame->time = previous + 100;
        previous = frame->time;
        if (i == 0)
            frame->time = start_time; // the first frame starts the movie
        std::lock_guard guard(lock);
        frames.push_back(std::move(frame));
    }

    if (start_time > end_time)
        end_time = (frames.empty() ? start_time : frames.back()->time) + 1000;

    objects->serializeObjects(ar, v);

    const int32_t flagCount = ar.readInt32();
    for (int32_t i = 0; i < flagCount; ++i)
        stop_flags.push_back(round_down_100(ar.readUInt32()));

    if (v >= kActionsFromV)
        objects->serializeActions(ar, v);
    return true;
}

std::unique_ptr<rect_item> glimpser::read_first_frame(Archive& ar)
{
    if (ar.isStoring())
        return nullptr;
    magic = ar.readInt32();
    readHeader(ar);
    if (stored_frame_count == 0)
        return nullptr;
    auto frame = std::make_unique<rect_item>();
    try {
        if (frame->serialize(ar)) {
            std::vector<std::unique_ptr<rect_item>> first;
            first.push_back(std::move(frame));
            remove_damaged_blocks(first);
            return std::move(first.front());
        }
    } catch (const ArchiveException&) {
    }
    msglog_add("glimpser::serialize ERROR[2]");
    return nullptr;
}

} // namespace kv
