#include "platform/prefs/FilePreferenceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace mirabelto {
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr const char* TempSuffix = ".tmp";
constexpr const char* AsideSuffix = ".corrupt-";

FilePreferenceStore::StepHook g_stepHook;

// False when a test stops the write at this step, as a kill would.
bool step(std::string_view name_) {
    return !g_stepHook || g_stepHook(name_);
}

// Builds a document from SAX events so that a parse error still leaves what came before it. A file
// cut short by a full disk or a bad copy is still mostly good; throwing it all away would lose the
// player's high score over a missing brace.
class SalvagingReader {
  public:
    bool null() { return put(nullptr); }
    bool boolean(bool v_) { return put(v_); }
    bool number_integer(json::number_integer_t v_) { return put(v_); }
    bool number_unsigned(json::number_unsigned_t v_) { return put(v_); }
    bool number_float(json::number_float_t v_, const std::string& text_) {
        // Every fraction in the file is a float entry: reading the text straight into a float
        // avoids rounding twice (text to double to float), which can miss by one ulp.
        float f = 0;
        const auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), f);
        if (ec == std::errc() && end == text_.data() + text_.size()) return put(double(f));
        return put(v_);
    }
    bool string(std::string& v_) { return put(std::move(v_)); }
    bool binary(json::binary_t&) { return put(nullptr); }
    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool key(std::string& k_) {
        m_stack.back().key = std::move(k_);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex_) {
        m_error = ex_.what();
        return false;
    }

    const std::string& Error() const { return m_error; }

    // After an error the containers still open are incomplete. The file object and its entries
    // object are kept (their finished members are good); anything deeper is an entry that never
    // closed, whose last number may have been cut short ("value":12 of 1234), so it goes.
    json Salvage(std::size_t keepDepth_) {
        while (!m_stack.empty()) {
            Frame f = std::move(m_stack.back());
            m_stack.pop_back();
            if (m_stack.size() < keepDepth_) put(std::move(f.value));
        }
        return std::move(m_root);
    }

  private:
    struct Frame {
        json value;
        std::string key;
    };

    bool put(json v_) {
        if (m_stack.empty()) {
            m_root = std::move(v_);
            return true;
        }
        Frame& top = m_stack.back();
        if (top.value.is_object())
            top.value[top.key] = std::move(v_);
        else
            top.value.push_back(std::move(v_));
        return true;
    }
    bool open(json v_) {
        // The parser itself keeps no call stack, but writing a kept field back out (dump) and
        // comparing or copying it recurse once a level: 65,000 levels overflow the stack.
        if (m_stack.size() >= std::size_t(FilePreferenceStore::MaxDepth)) {
            m_error = "nested deeper than " + std::to_string(FilePreferenceStore::MaxDepth) + " levels";
            return false;
        }
        m_stack.push_back({std::move(v_), {}});
        return true;
    }
    bool close() {
        Frame f = std::move(m_stack.back());
        m_stack.pop_back();
        return put(std::move(f.value));
    }

    std::vector<Frame> m_stack;
    json m_root;
    std::string m_error;
};

// The shortest text that reads back as exactly `f_` (the reader parses it straight into a float).
// A decimal point is added where the text has none: "3" or "-0" would read as JSON integers, and
// the integer -0 is 0. Not the JSON library's float writer: its Grisu2 digits round-trip but are
// not always the shortest (1.167e9 comes out as 1.1670001e+09), and it breaks halfway ties and
// picks exponents differently (0.00024414062 against ...063, 0.0003 against 3e-04).
void appendFloat(std::string& out_, float f_) {
    if (std::isnan(f_)) return void(out_ += "\"nan\"");
    if (std::isinf(f_)) return void(out_ += f_ > 0 ? "\"inf\"" : "\"-inf\"");
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f_);
    const std::string_view text(buf, size_t(end - buf));
    out_ += text;
    if (text.find_first_of(".eE") == std::string_view::npos) out_ += ".0";
}

void appendJsonString(std::string& out_, const std::string& text_) {
    // Keys are nearly always plain ASCII, which needs no escaping; only the rest pays for a dump.
    bool plain = true;
    for (const char c : text_) plain = plain && c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    if (plain) {
        out_ += '"';
        out_ += text_;
        out_ += '"';
        return;
    }
    // Replace, not throw: a stray byte in a player name must not cost the whole save.
    out_ += json(text_).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Reads one entry object; on failure says why in `why_`.
bool entryFromJson(const json& e_, PreferenceStore::Value& out_, std::string& why_) {
    if (!e_.is_object()) return why_ = "not an object", false;
    const auto type = e_.find("type");
    const auto value = e_.find("value");
    if (type == e_.end() || !type->is_string()) return why_ = "no type", false;
    if (value == e_.end()) return why_ = "no value", false;
    const std::string& t = type->get_ref<const std::string&>();
    if (t == "int") {
        if (value->is_number_integer()) {
            if (value->is_number_unsigned()) {
                const auto u = value->get<std::uint64_t>();
                if (u <= std::uint64_t(std::numeric_limits<std::int32_t>::max()))
                    return out_ = std::int32_t(u), true;
            } else {
                const auto i = value->get<std::int64_t>();
                if (i >= std::numeric_limits<std::int32_t>::min() &&
                    i <= std::numeric_limits<std::int32_t>::max())
                    return out_ = std::int32_t(i), true;
            }
            return why_ = "int out of range", false;
        }
        return why_ = "int value is not an integer", false;
    }
    if (t == "float") {
        if (value->is_number_float()) {
            const double d = value->get<double>();
            if (std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max()))
                return out_ = float(d), true;
            return why_ = "float out of range", false;
        }
        if (value->is_number_integer()) return out_ = value->get<float>(), true;
        if (value->is_string()) {
            const std::string& s = value->get_ref<const std::string&>();
            if (s == "nan") return out_ = std::numeric_limits<float>::quiet_NaN(), true;
            if (s == "inf") return out_ = std::numeric_limits<float>::infinity(), true;
            if (s == "-inf") return out_ = -std::numeric_limits<float>::infinity(), true;
        }
        return why_ = "float value is not a number", false;
    }
    if (t == "string") {
        if (value->is_string()) return out_ = value->get<std::string>(), true;
        return why_ = "string value is not text", false;
    }
    return why_ = "unknown type \"" + t + "\"", false;
}

enum class ReadResult { Ok, Missing, Failed, NotRegular, TooBig };

// Reads the save only if it is a regular file of a sane size. Non-blocking, so that a FIFO cannot
// stall the start (no writer) and a device cannot feed us for ever: both are refused after fstat.
ReadResult readSaveFile(const fs::path& path_, std::string& out_, int& errno_) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        errno_ = errno;
        return errno_ == ENOENT || errno_ == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        errno_ = errno;
        ::close(fd);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::NotRegular;
    }
    if (st.st_size > FilePreferenceStore::MaxFileBytes) {
        ::close(fd);
        return ReadResult::TooBig;
    }
    // Only a regular file gets here; anything else would still be read no further than the size it
    // states (none, for a FIFO or a device), so a gap in the checks above cannot feed us for ever.
    const bool regular = S_ISREG(st.st_mode);
    const std::size_t stated = st.st_size > 0 ? std::size_t(st.st_size) : 0;
    char buf[16384];
    for (;;) {
        std::size_t want = sizeof buf;
        if (!regular) {
            if (out_.size() >= stated) break;
            want = std::min(want, stated - out_.size());
        }
        const ssize_t n = ::read(fd, buf, want);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            errno_ = errno;
            ::close(fd);
            return ReadResult::Failed;
        }
        out_.append(buf, size_t(n));
        // A file still growing while we read it is not a save either.
        if (out_.size() > size_t(FilePreferenceStore::MaxFileBytes)) {
            ::close(fd);
            return ReadResult::TooBig;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool writeAll(int fd_, const std::string& text_) {
    size_t done = 0;
    while (done < text_.size()) {
        const ssize_t n = ::write(fd_, text_.data() + done, text_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Without this the rename itself may not survive a power cut, even though the file's bytes would.
void syncFolder(const fs::path& folder_) {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Moves `from_` to `to_` only if `to_` does not exist: a set-aside file is never overwritten,
// not even by another copy of the game racing us.
int renameNoReplace(const fs::path& from_, const fs::path& to_) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from_.c_str(), AT_FDCWD, to_.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (::link(from_.c_str(), to_.c_str()) == 0) {
        ::unlink(from_.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // No hard links here (some removable media): the check and the rename are two steps, which
    // only another process writing the same folder at the same moment could slip between.
    std::error_code ec;
    if (fs::exists(to_, ec)) return EEXIST;
    return ::rename(from_.c_str(), to_.c_str()) == 0 ? 0 : errno;
}

}  // namespace

FilePreferenceStore::FilePreferenceStore(fs::path folder_)
    : m_folder(std::move(folder_)), m_memoryOnly(m_folder.empty()) {
    if (m_memoryOnly) {
        // An empty path would mean the working folder: whatever folder the game was started from.
        Log::Error(
            "prefs: no data folder (neither HOME nor XDG_DATA_HOME is set); saves are kept in "
            "memory for this run only");
        return;
    }
    load();
}

void FilePreferenceStore::SetStepHookForTests(StepHook hook_) {
    g_stepHook = std::move(hook_);
}

std::string FilePreferenceStore::Serialize(const Entries& entries_) {
    return Serialize(entries_, Extras{});
}

std::string FilePreferenceStore::Serialize(const Entries& entries_, const Extras& extras_) {
    // Written by hand: this runs at the end of any frame that changed a preference, and building a
    // JSON document first costs more than the write. One entry a line reads well in an editor, and
    // lets a damaged file be read again from the next line.
    std::string text = "{\"version\":" + std::to_string(extras_.version) + ",\"entries\":{";
    text.reserve(64 + entries_.size() * 48);
    bool first = true;
    auto raw = extras_.entries.begin();
    auto putRaw = [&](const std::string& key_, const std::string& json_) {
        text += first ? "\n" : ",\n";
        first = false;
        appendJsonString(text, key_);
        text += ':';
        text += json_;
    };
    for (const auto& [key, value] : entries_) {
        // Entries this game does not understand, in key order; a key set by this game wins.
        for (; raw != extras_.entries.end() && raw->first <= key; ++raw)
            if (raw->first != key) putRaw(raw->first, raw->second);
        text += first ? "\n" : ",\n";
        first = false;
        appendJsonString(text, key);
        text += ":{\"type\":\"";
        text += TypeName(TypeOf(value));
        text += "\",\"value\":";
        if (const auto* i = std::get_if<std::int32_t>(&value))
            text += std::to_string(*i);
        else if (const auto* f = std::get_if<float>(&value))
            appendFloat(text, *f);
        else
            appendJsonString(text, std::get<std::string>(value));
        text += '}';
    }
    for (; raw != extras_.entries.end(); ++raw) putRaw(raw->first, raw->second);
    text += "\n}";
    for (const auto& [key, rawJson] : extras_.fields) {
        text += ',';
        appendJsonString(text, key);
        text += ':';
        text += rawJson;
    }
    text += "}\n";
    return text;
}

void FilePreferenceStore::Parse(std::string_view text_, Entries& entries_, LoadReport& report_,
                                Extras* extras_) {
    auto fail = [&](std::string why_) {
        report_.damaged = true;
        if (report_.problem.empty()) report_.problem = std::move(why_);
    };
    SalvagingReader reader;
    const bool whole = json::sax_parse(text_, &reader);
    if (!whole) fail(reader.Error().empty() ? "not JSON" : reader.Error());
    const json root = reader.Salvage(2);
    std::set<std::string, std::less<>> seen;  // keys the whole-file pass already judged
    bool newer = false;

    auto readEntry = [&](const std::string& key_, const json& e_) {
        seen.insert(key_);
        Value value;
        std::string why;
        if (entryFromJson(e_, value, why)) {
            entries_[key_] = std::move(value);
            ++report_.entriesKept;
        } else if (newer && extras_ && e_.is_object() && e_.contains("type") && e_.contains("value") &&
                   why.rfind("unknown type", 0) == 0) {
            // A newer game's own kind of entry: not damage, and not ours to drop.
            extras_->entries[key_] = e_.dump();
        } else {
            ++report_.entriesDropped;
            fail("entry \"" + key_ + "\": " + why);
        }
    };

    if (!root.is_object()) {
        fail("not a JSON object");
    } else {
        const auto version = root.find("version");
        if (version != root.end() && !version->is_number_integer()) fail("version is not a number");
        if (version != root.end() && version->is_number_integer() &&
            version->get<long long>() > FormatVersion) {
            newer = true;
            if (extras_) extras_->version = version->get<long long>();
        }
        if (extras_)
            for (const auto& [key, v] : root.items())
                if (key != "version" && key != "entries") extras_->fields[key] = v.dump();
        const auto entries = root.find("entries");
        if (entries == root.end())
            fail("no entries");
        else if (!entries->is_object())
            fail("entries is not an object");
        else
            for (const auto& [key, e] : entries->items()) readEntry(key, e);
    }
    if (whole) return;

    // The whole-file pass stopped at the first bad byte. The file holds one entry a line, so every
    // later line is read on its own: damage costs the entries on its line, not every one after it.
    std::size_t begin = 0;
    while (begin < text_.size()) {
        std::size_t end = text_.find('\n', begin);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view line = text_.substr(begin, end - begin);
        begin = end + 1;
        while (!line.empty() && std::strchr(" \t\r", line.front())) line.remove_prefix(1);
        while (!line.empty() && std::strchr(" \t\r,", line.back())) line.remove_suffix(1);
        if (line.empty() || line.front() != '"') continue;  // not an entry line
        std::string wrapped;
        wrapped.reserve(line.size() + 2);
        wrapped += '{';
        wrapped += line;
        wrapped += '}';
        SalvagingReader lineReader;
        const bool ok = json::sax_parse(wrapped, &lineReader);
        const json one = lineReader.Salvage(0);
        if (!ok || !one.is_object()) {
            // Counted once: the whole-file pass never reached this line, or stopped inside it.
            ++report_.entriesDropped;
            continue;
        }
        for (const auto& [key, e] : one.items())
            if (!seen.contains(key)) readEntry(key, e);
    }
}

void FilePreferenceStore::load() {
    const fs::path path = FilePath();
    std::string text;
    int err = 0;
    Entries entries;
    switch (readSaveFile(path, text, err)) {
        case ReadResult::Ok:
            m_report.fileFound = true;
            m_damagedReadable = true;
            Parse(text, entries, m_report, &m_extras);
            break;
        case ReadResult::Missing:  // no file, or no folder yet: a first start
            break;
        case ReadResult::Failed:
            m_report.fileFound = m_report.damaged = true;
            m_report.problem = std::strerror(err);
            break;
        case ReadResult::NotRegular:
            m_report.fileFound = m_report.damaged = true;
            m_report.problem = "not a regular file";
            break;
        case ReadResult::TooBig:
            m_report.fileFound = m_report.damaged = true;
            m_report.problem = "larger than " + std::to_string(MaxFileBytes >> 10) + " KiB";
            break;
    }
    loadEntries(std::move(entries));
    if (!m_report.damaged) return;
    m_damagedText = std::move(text);

    m_asidePending = true;
    // Write the clean file now: if the game died before its first save, the next start would find
    // the damage again, and the kept entries would live only in the set-aside copy.
    markDirty();
    const bool saved = Save();
    std::string line = "prefs: " + path.string() + " could not be read fully (" + m_report.problem +
                       "); kept " + std::to_string(m_report.entriesKept) + " entries, " +
                       std::to_string(m_report.entriesDropped) + " unreadable; ";
    if (!m_report.setAsidePath.empty())
        line += "kept it as " + m_report.setAsidePath.filename().string();
    else if (m_asidePending)
        line += "could not keep it aside, so it will not be overwritten";
    else
        line += "it was gone before it could be kept aside";
    if (!saved && !m_asidePending) line += "; the clean file could not be written yet";
    Log::Error(line);
}

bool FilePreferenceStore::setAsideDamaged() {
    const fs::path path = FilePath();
    for (int n = 1; n < 100000; ++n) {
        fs::path target = path;
        target += AsideSuffix + std::to_string(n);
        const int err = renameNoReplace(path, target);
        if (err == EEXIST) continue;
        if (err == ENOENT) {  // someone already moved or removed it: nothing left to protect
            m_asidePending = false;
            return true;
        }
        if (err != 0) return false;
        syncFolder(m_folder);
        m_report.setAsidePath = std::move(target);
        m_asidePending = false;
        return true;
    }
    return false;
}

bool FilePreferenceStore::keepDamagedCopy() {
    // Not a regular file (a FIFO, a device, a folder): nothing was read from it, so it moves aside
    // before the clean file exists. A huge file we did not read whole, likewise.
    if (!m_damagedReadable) return setAsideDamaged();
    const fs::path path = FilePath();
    for (int n = 1; n < 100000; ++n) {
        fs::path target = path;
        target += AsideSuffix + std::to_string(n);
        // A second name for the damaged file: prefs.json stays where it is until the rename.
        if (::link(path.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST) continue;
            if (errno == ENOENT) {  // gone already: nothing left to protect
                m_asidePending = false;
                return true;
            }
            // No hard links here (some removable media): a copy of the bytes we read.
            const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return false;
            }
            const bool ok = writeAll(fd, m_damagedText) && ::fsync(fd) == 0;
            if (::close(fd) != 0 || !ok) {
                ::unlink(target.c_str());
                return false;
            }
        }
        syncFolder(m_folder);
        m_report.setAsidePath = std::move(target);
        m_asidePending = false;
        std::string().swap(m_damagedText);  // kept on disk now; up to MaxFileBytes of memory back
        return true;
    }
    return false;
}

bool FilePreferenceStore::clearTempPath(const fs::path& temp_) {
    struct stat st {};
    if (::lstat(temp_.c_str(), &st) != 0) return errno == ENOENT;
    // A regular file there is our own write cut short by a kill.
    if (S_ISREG(st.st_mode)) return ::unlink(temp_.c_str()) == 0 || errno == ENOENT;
    // A link, folder or anything else was put there by someone else: never follow it, never delete
    // what it may hold; move it aside like a damaged save.
    for (int n = 1; n < 100000; ++n) {
        fs::path target = temp_;
        target += AsideSuffix + std::to_string(n);
        const int err = renameNoReplace(temp_, target);
        if (err == EEXIST) continue;
        if (err != 0 && err != ENOENT) return false;
        if (err == 0)
            Log::Error("prefs: " + temp_.string() + " was not a file of ours; set it aside as " +
                       target.filename().string());
        return true;
    }
    return false;
}

void FilePreferenceStore::reportWriteFailure(const std::string& what_) {
    if (m_failureLogged) return;
    m_failureLogged = true;
    Log::Error("prefs: cannot save to " + m_folder.string() + " (" + what_ +
               "); keeping the values in memory and trying again at the next save");
}

bool FilePreferenceStore::writeEntries(const Entries& entries_) {
    if (m_memoryOnly) return true;  // said once at the start; the values live in memory
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    if (ec) {
        reportWriteFailure(ec.message());
        return false;
    }
    const std::string text = Serialize(entries_, m_extras);
    const fs::path path = FilePath();
    fs::path temp = path;
    temp += TempSuffix;

    if (!clearTempPath(temp)) {
        reportWriteFailure(temp.filename().string() + " is in the way and cannot be moved");
        return false;
    }
    if (!step("temp")) return false;
    // Exclusive and never through a link: a planted prefs.json.tmp link cannot make us write its target.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        reportWriteFailure(std::strerror(errno));
        return false;
    }
    // The bytes must be on disk before the rename makes them the file; otherwise a power cut right
    // after could leave a renamed but empty prefs.json.
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const int writeErr = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        reportWriteFailure(std::strerror(written ? errno : writeErr));
        ::unlink(temp.c_str());
        return false;
    }
    // The damaged file is kept aside only now, with the clean file ready: there is never a moment
    // without a prefs.json holding at least what could be read.
    if (m_asidePending) {
        if (!step("aside")) return false;
        if (!keepDamagedCopy()) {
            reportWriteFailure("the damaged prefs file could not be kept aside");
            ::unlink(temp.c_str());
            return false;
        }
    }
    if (!step("rename")) return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        reportWriteFailure(std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(m_folder);
    if (m_failureLogged) Log::Write("prefs: saving to " + m_folder.string() + " works again");
    m_failureLogged = false;
    return true;
}

}  // namespace mirabelto
