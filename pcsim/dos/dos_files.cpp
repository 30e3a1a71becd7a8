// DOS files on drive C:, a host directory. DOS rules apply: names are upper
// case 8.3 (longer parts are cut, as MS-DOS does), a name against DOS's name
// rule is refused with error 3 before any host file is looked at (see
// BreaksNameRule), handles index the PSP's handle table which points into one
// system file table, attributes are kept in a table of the drive (never in
// host file modes), and errors are DOS's codes (2, 3, 4, 5, 6, 12, 18).
// Read-only files cannot be opened for writing, created over or deleted;
// hidden and system files cannot be created over (as MS-DOS does), and
// find-first shows them only when the attribute mask asks for them.
// Device names (dos_devices.cpp) are found before any file.
#include "pcsim/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "pcsim/core.h"
#include "platform/dos_find.h"
#include "platform/dos_psp.h"

namespace pcsim::detail {
namespace fs = std::filesystem;
namespace {

// An entry's index is stored in one byte of the PSP's handle table, so the size must fit a byte
// and stay clear of PSP_HANDLE_CLOSED.
constexpr size_t kSftSize = 40;
// The bits kept in attributes_. The directory bit is not among them: AttributesOf takes it from
// the host entry.
constexpr uint8_t kAttrSettable =
    DOS_ATTRIBUTE_READ_ONLY | DOS_ATTRIBUTE_HIDDEN | DOS_ATTRIBUTE_SYSTEM | DOS_ATTRIBUTE_ARCHIVE;

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

// Empty parts are dropped, so leading, doubled and trailing separators mean nothing: "\A\\B\"
// gives A and B, the same as "A\B".
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : path) {
        if (ch == '\\' || ch == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// Host entries of a directory visible to DOS, by DOS name, sorted.
std::vector<std::pair<std::string, fs::path>> Listing(const fs::path& dir) {
    std::vector<std::pair<std::string, fs::path>> out;
    // With ec a directory that cannot be opened gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        // A host file with a device's name is out of DOS's reach.
        if (ValidHostComponent(name) && !DeviceNamed(name)) out.emplace_back(DosComponent(name), e.path());
    }
    // The host gives entries in no fixed order, while FindNext resumes by an index into this list,
    // so the order has to be the same at each call. Host names that differ only in case share a
    // DOS name; the path then decides which comes first.
    std::sort(out.begin(), out.end());
    return out;
}

// The comparison is exact, so dosName must already be in DosComponent's form (upper case, cut to
// 8.3). The directory is read anew at each call, so changes made on the host are seen.
std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& dosName) {
    for (auto& [name, path] : Listing(dir))
        if (name == dosName) return path;
    return std::nullopt;
}

// Whether a path part is no DOS name: a character DOS does not allow in
// file names (a control character, a blank, " + , : ; < = > [ ] |), a second
// dot, or nothing in front of its dot (".KBD", which would be a hidden host
// file). Wildcards are the caller's to judge. MS-DOS refuses such a part in
// any place of a path with error 3 (path not found), as it refuses a name
// whose directory is missing; a well-formed name that cannot be a file (a
// directory, the root) gets error 5 (access denied) from the call itself.
bool BreaksNameRule(std::string_view part) {
    // These two start with a dot and would fail the next test.
    if (part == "." || part == "..") return false;
    if (part.empty() || part[0] == '.') return true;
    size_t dots = 0;
    for (char ch : part) {
        if (ch == '.') dots++;
        // The cast keeps characters from 80h up out of the control-character test where char is
        // signed. That test also comes first because strchr would find a NUL in the list's own
        // terminator.
        if (static_cast<unsigned char>(ch) <= ' ' || std::strchr("\"+,:;<=>[]|", ch)) return true;
    }
    return dots > 1;
}

// Both sides are compared as eleven blank-padded characters, and ? also matches a blank. "*.*"
// becomes eleven ?, so it matches names without an extension too; "A?" matches both A and AB.
// fcbPattern must hold eleven characters.
bool Matches(const std::string& fcbPattern, const std::string& dosName) {
    std::string name = FcbPattern(dosName);
    for (size_t i = 0; i < 11; i++)
        if (fcbPattern[i] != '?' && fcbPattern[i] != name[i]) return false;
    return true;
}

}  // namespace

// The DOS form of one path part, the spelling used for comparing entries and in the keys of
// attributes_. "longfilename.text" becomes LONGFILE.TEX, "a.b.c" becomes A.B, and "name." loses
// its dot.
std::string DosComponent(std::string_view component) {
    std::string s = Upper(component);
    if (s == "." || s == "..") return s;
    size_t dot = s.find('.');
    std::string name = s.substr(0, dot), ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    ext = ext.substr(0, ext.find('.'));
    name = name.substr(0, 8);
    ext = ext.substr(0, 3);
    return ext.empty() ? name : name + "." + ext;
}

// Host names are not cut as a caller's names are: one that does not fit 8.3 is left out of
// listings, so two long names cannot end up as the same DOS name. Lower case is accepted, since
// Listing converts it.
bool ValidHostComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    size_t dot = name.find('.');
    size_t base = dot == std::string_view::npos ? name.size() : dot;
    if (base == 0 || base > 8) return false;
    if (dot != std::string_view::npos) {
        std::string_view ext = name.substr(dot + 1);
        if (ext.size() > 3 || ext.find('.') != std::string_view::npos) return false;
    }
    for (char ch : name)
        if (static_cast<unsigned char>(ch) <= ' ' || std::strchr("\"*+,/:;<=>?[\\]|", ch)) return false;
    return true;
}

std::string FcbPattern(std::string_view component) {
    std::string s = Upper(component);
    std::string out(11, ' ');
    size_t dot = s.find('.');
    std::string name = s.substr(0, dot), ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto fill = [&](const std::string& part, size_t at, size_t width) {
        for (size_t i = 0; i < part.size() && i < width; i++) {
            if (part[i] == '*') {
                for (size_t j = i; j < width; j++) out[at + j] = '?';
                return;
            }
            out[at + i] = part[i];
        }
    };
    fill(name, 0, 8);
    fill(ext, 8, 3);
    return out;
}

// Turns a DOS name into the host path and the full DOS path that keys attributes_. Every directory
// on the way must exist, but the last part need not: 0 is returned for it too, and callers that
// need a file test for it themselves. With wantParentOnly all parts are directories and dosPath
// ends in a backslash.
int DosFiles::Resolve(const std::string& name, fs::path* host, std::string* dosPath, bool wantParentOnly) const {
    std::string_view rest = name;
    fs::path dir = drive_;
    std::string dos = "C:\\";
    if (rest.size() >= 2 && rest[1] == ':') {
        const char letter = char(std::toupper(static_cast<unsigned char>(rest[0])));
        if (letter != 'C') {
            // A floppy drive: the diskette's directory.
            const int unit = c_.floppies.Unit(letter - 'A');
            if (unit < 0 || !c_.floppies.Disk(unit)) return DOS_PATH_NOT_FOUND;
            dir = c_.floppies.Disk(unit)->directory;
            dos = std::string(1, letter) + ":\\";
        }
        rest.remove_prefix(2);
    }
    // The current directory is always the root: "." stays, ".." goes up.
    std::vector<std::string> parts;
    // Dots are settled on the text alone, before the host is looked at, and ".." at the root is
    // dropped, so it cannot climb above the drive's host directory. "SUB\..\A.TXT" becomes A.TXT
    // whether or not SUB exists.
    for (std::string& part : SplitPath(rest)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    // All parts are checked before the walk, so a malformed last part gives error 3 even where an
    // earlier directory is missing.
    for (const std::string& part : parts)
        if (BreaksNameRule(part)) return DOS_PATH_NOT_FOUND;
    // The number of parts to walk as directories: for "SUB\A.TXT" it is 1, or 2 when the whole
    // path names a directory.
    size_t dirs = wantParentOnly ? parts.size() : (parts.empty() ? 0 : parts.size() - 1);
    for (size_t i = 0; i < dirs; i++) {
        std::string comp = DosComponent(parts[i]);
        // The entry is looked up rather than appended because the host's spelling may be in lower
        // case.
        auto found = FindEntry(dir, comp);
        if (!found || !fs::is_directory(*found)) return DOS_PATH_NOT_FOUND;
        dir = *found;
        dos += comp + "\\";
    }
    if (wantParentOnly || parts.empty()) {
        *host = dir;
        *dosPath = dos;
        return parts.empty() && !wantParentOnly ? DOS_PATH_NOT_FOUND : 0;
    }
    std::string comp = DosComponent(parts.back());
    // Wildcards name no single file. CreateFile and RenameFile turn this error 2 into codes of
    // their own.
    if (comp.empty() || comp.find_first_of("*?") != std::string::npos) return DOS_FILE_NOT_FOUND;
    // An existing file keeps its host spelling; a new one gets the upper-case DOS name.
    auto found = FindEntry(dir, comp);
    *host = found ? *found : dir / comp;
    *dosPath = dos + comp;
    return 0;
}

// A file without an entry in the table counts as having only the archive bit. An entry of 0 is
// different: it means that all bits were cleared.
uint8_t DosFiles::AttributesOf(const std::string& dosPath, const fs::path& host) const {
    std::error_code ec;
    auto it = attributes_.find(dosPath);
    if (fs::is_directory(host, ec))
        return uint8_t(DOS_ATTRIBUTE_DIRECTORY | (it != attributes_.end() ? it->second : 0));
    return it != attributes_.end() ? it->second : DOS_ATTRIBUTE_ARCHIVE;
}

// The first three entries are the console, with one reference held by DOS itself. CloseHandle
// never takes that one away, so FreeSft does not hand these entries out.
void DosFiles::Init() {
    sft_.assign(kSftSize, OpenFile{});
    for (int i = 0; i < 3; i++) {
        sft_[i].device = ConsoleDevice();
        sft_[i].refs = 1;
        sft_[i].dosPath = "CON";
    }
}

// The linear address of the current PSP's handle table, from a far pointer with its offset first:
// 1234h:0018h gives 12358h. It is read at each use, as it depends on the current PSP and lies in
// memory the program can change.
uint32_t DosFiles::HandleTable() const {
    return (uint32_t(c_.Word(c_.dos.CurrentPsp(), PSP_HANDLE_POINTER + 2)) << 4) +
           c_.Word(c_.dos.CurrentPsp(), PSP_HANDLE_POINTER);
}

// The lowest closed handle is taken first. Programs rely on this to redirect: they close handle 1
// and the next open gets it.
int DosFiles::FreeHandle() const {
    uint16_t size = c_.Word(c_.dos.CurrentPsp(), PSP_HANDLE_COUNT);
    uint32_t table = HandleTable();
    for (uint16_t h = 0; h < size; h++)
        if (c_.memory[table + h] == PSP_HANDLE_CLOSED) return h;
    return -1;
}

int DosFiles::SftIndex(uint16_t handle) const {
    uint16_t size = c_.Word(c_.dos.CurrentPsp(), PSP_HANDLE_COUNT);
    if (handle >= size) return -1;
    uint8_t entry = c_.memory[HandleTable() + handle];
    // The byte comes from guest memory and may hold anything, so it counts only when it points at
    // an entry of the table that is in use.
    if (entry == PSP_HANDLE_CLOSED || entry >= sft_.size() || sft_[entry].refs == 0) return -1;
    return entry;
}

// Takes a handle for an entry already filled in and counts the reference. On failure the entry is
// left as it was, with its host file open, so the open functions make sure of a free handle
// beforehand.
int DosFiles::NewHandle(int sftIndex, uint16_t* handle) {
    int h = FreeHandle();
    if (h < 0) return DOS_TOO_MANY_OPEN_FILES;
    c_.memory[HandleTable() + uint32_t(h)] = uint8_t(sftIndex);
    sft_[sftIndex].refs++;
    *handle = uint16_t(h);
    return 0;
}

namespace {

// An entry is free when nothing refers to it; refs is the only mark.
int FreeSft(const std::vector<OpenFile>& sft) {
    for (size_t i = 0; i < sft.size(); i++)
        if (sft[i].refs == 0) return int(i);
    return -1;
}

}  // namespace

int DosFiles::OpenDevice(const CharDevice* device, uint16_t* handle) {
    int slot = FreeSft(sft_);
    if (slot < 0 || FreeHandle() < 0) return DOS_TOO_MANY_OPEN_FILES;
    sft_[slot] = OpenFile{-1, device, FileAccess::ReadWrite, 0, 0, device->name};
    return NewHandle(slot, handle);
}

int DosFiles::CreateFile(const std::string& name, uint8_t attr, uint16_t* handle) {
    fs::path host;
    std::string dos;
    // The path is resolved before the device test, so a device name in a missing directory fails
    // with error 3. A file to be created cannot be "not found", so that error becomes 3 as well.
    if (int e = Resolve(name, &host, &dos)) return e == DOS_FILE_NOT_FOUND ? DOS_PATH_NOT_FOUND : e;
    if (const CharDevice* device = DeviceNamed(name)) return OpenDevice(device, handle);
    std::error_code ec;
    if (fs::is_directory(host, ec)) return DOS_ACCESS_DENIED;
    // Existence is tested first because attributes are looked up by name and say nothing of
    // whether a host file is there.
    if (fs::exists(host, ec) &&
        (AttributesOf(dos, host) & (DOS_ATTRIBUTE_READ_ONLY | DOS_ATTRIBUTE_HIDDEN | DOS_ATTRIBUTE_SYSTEM)))
        return DOS_ACCESS_DENIED;
    // Both the entry and the handle are made sure of before the host open, which would already
    // have emptied an existing file.
    int slot = FreeSft(sft_);
    if (slot < 0 || FreeHandle() < 0) return DOS_TOO_MANY_OPEN_FILES;
    int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return DOS_ACCESS_DENIED;
    // A plain attribute drops any entry left under this name, so the new file does not inherit it.
    // A read-only attribute affects later opens; the handle returned here can still write.
    if (attr & kAttrSettable) attributes_[dos] = uint8_t(attr & kAttrSettable);
    else attributes_.erase(dos);
    sft_[slot] = OpenFile{fd, nullptr, FileAccess::ReadWrite, 0, 0, dos};
    return NewHandle(slot, handle);
}

// DOS makes the name from the clock; eight hex digits from a counter keep runs
// deterministic. A name that is taken (by any entry) is skipped.
int DosFiles::CreateUniqueFile(const std::string& directory, uint8_t attr, uint16_t* handle, std::string* name) {
    fs::path dir;
    std::string dos;
    // An empty directory is taken as ".", which resolves to the root.
    if (int e = Resolve(directory.empty() ? "." : directory, &dir, &dos, true)) return e;
    for (int tries = 0; tries < 0x10000; tries++) {
        char candidate[9];
        // Eight digits and the closing NUL fill the nine bytes: with the counter at 5 the name is
        // 3A7C0005.
        snprintf(candidate, sizeof candidate, "%08X", 0x3A7C0000u + uniqueNames_++);
        // CreateFile would empty an existing file of this name, so the name must be free before it
        // is called.
        if (FindEntry(dir, candidate)) continue;
        *name = candidate;
        // The parts are joined as they are, so directory must be empty or end in its separator:
        // "C:\TMP\" gives "C:\TMP\3A7C0005". The caller's name gets only the last part.
        return CreateFile(directory + candidate, attr, handle);
    }
    return DOS_ACCESS_DENIED;
}

int DosFiles::OpenFileHandle(const std::string& name, uint8_t mode, uint16_t* handle) {
    // Only the low three bits choose the access; the bits above are ignored, so mode 42h opens for
    // reading and writing.
    if ((mode & 7) > uint8_t(FileAccess::ReadWrite)) return DOS_INVALID_ACCESS_CODE;
    const auto access = FileAccess(mode & 7);
    fs::path host;
    std::string dos;
    if (int e = Resolve(name, &host, &dos)) return e;
    if (const CharDevice* device = DeviceNamed(name)) return OpenDevice(device, handle);
    std::error_code ec;
    // Resolve also succeeds for a file that is not there, so this test gives error 2.
    if (!fs::exists(host, ec)) return DOS_FILE_NOT_FOUND;
    if (fs::is_directory(host, ec)) return DOS_ACCESS_DENIED;
    if (access != FileAccess::Read && (AttributesOf(dos, host) & DOS_ATTRIBUTE_READ_ONLY)) return DOS_ACCESS_DENIED;
    int slot = FreeSft(sft_);
    if (slot < 0 || FreeHandle() < 0) return DOS_TOO_MANY_OPEN_FILES;
    // Write-only access opens the host file for both; ReadHandle refuses the reads by the access
    // kept in the entry.
    int fd = ::open(host.c_str(), access == FileAccess::Read ? O_RDONLY : O_RDWR);
    if (fd < 0) return DOS_ACCESS_DENIED;
    sft_[slot] = OpenFile{fd, nullptr, access, 0, 0, dos};
    return NewHandle(slot, handle);
}

int DosFiles::CloseHandle(uint16_t handle) {
    int index = SftIndex(handle);
    if (index < 0) return DOS_INVALID_HANDLE;
    // The handle is closed for the program at once, while the entry lives on as long as other
    // handles refer to it. The host file is closed with the last of them.
    c_.memory[HandleTable() + handle] = PSP_HANDLE_CLOSED;
    OpenFile& f = sft_[index];
    if (index < 3) {
        if (f.refs > 1) f.refs--;  // the console stays open for DOS itself
    } else if (--f.refs == 0) {
        if (f.fd >= 0) ::close(f.fd);
        f = OpenFile{};
    }
    return 0;
}

// Returns 0, a DOS error, or -1 when the console still waits for a key and the call has to be made
// again. linear must lie within guest memory, as the count is cut at its end.
int DosFiles::ReadHandle(uint16_t handle, uint32_t linear, uint16_t count, uint16_t* done) {
    int index = SftIndex(handle);
    if (index < 0) return DOS_INVALID_HANDLE;
    OpenFile& f = sft_[index];
    *done = 0;
    if (f.device) return ReadDevice(f, linear, count, done);
    if (f.access == FileAccess::Write) return DOS_ACCESS_DENIED;
    // The position is kept in the entry, not in the host descriptor, so handles that share an
    // entry move together. At the end of the file nothing is read and the result is still 0, with
    // a count of 0.
    ssize_t n = ::pread(f.fd, &c_.memory[linear], std::min<size_t>(count, kMemorySize - linear), f.position);
    if (n < 0) return DOS_ACCESS_DENIED;
    f.position += uint32_t(n);
    *done = uint16_t(n);
    return 0;
}

int DosFiles::WriteHandle(uint16_t handle, uint32_t linear, uint16_t count, uint16_t* done) {
    int index = SftIndex(handle);
    if (index < 0) return DOS_INVALID_HANDLE;
    OpenFile& f = sft_[index];
    *done = 0;
    count = uint16_t(std::min<size_t>(count, kMemorySize - linear));
    if (f.device) {
        // The standard handles' output is kept as the program's output; CON
        // opened by name writes to the screen only, as with output redirected.
        if (f.device->console)
            for (uint16_t i = 0; i < count; i++) {
                if (index < 3) c_.dos.ConsoleWrite(c_.memory[linear + i]);
                else c_.video.Teletype(c_.memory[linear + i]);
            }
        *done = count;
        return 0;
    }
    if (f.access == FileAccess::Read) return DOS_ACCESS_DENIED;
    // A write of no bytes sets the file's length to the current position, cutting or extending it.
    if (count == 0) {
        if (ftruncate(f.fd, f.position) != 0) return DOS_ACCESS_DENIED;
        return 0;
    }
    struct stat st {};
    fstat(f.fd, &st);
    uint64_t end = uint64_t(f.position) + count;
    // Only bytes past the present end take disk space. Writing 300 bytes at 900 into a file of
    // 1000 grows it by 200; with 50 bytes free, 150 are written and the file ends at 1050. A full
    // disk shows as a short count, not as an error.
    uint64_t growth = end > uint64_t(st.st_size) ? end - uint64_t(st.st_size) : 0;
    uint16_t allowed = count;
    if (diskSpace_ && growth > *diskSpace_) allowed = uint16_t(count - (growth - *diskSpace_));
    ssize_t n = allowed ? ::pwrite(f.fd, &c_.memory[linear], allowed, f.position) : 0;
    if (n < 0) return DOS_ACCESS_DENIED;
    if (diskSpace_) {
        // The space is charged by what the host really wrote, which can be less than was allowed.
        uint64_t newEnd = uint64_t(f.position) + uint64_t(n);
        uint64_t grew = newEnd > uint64_t(st.st_size) ? newEnd - uint64_t(st.st_size) : 0;
        *diskSpace_ -= std::min(*diskSpace_, grew);
    }
    f.position += uint32_t(n);
    *done = uint16_t(n);
    return 0;
}

int DosFiles::SeekHandle(uint16_t handle, uint8_t how, int32_t offset, uint32_t* position) {
    int index = SftIndex(handle);
    if (index < 0) return DOS_INVALID_HANDLE;
    OpenFile& f = sft_[index];
    if (how > 2) return DOS_INVALID_FUNCTION;
    // Start, current position or end, by how. A device has no length, so its end counts as 0.
    int64_t base = 0;
    if (how == 1) base = f.position;
    if (how == 2 && !f.device) {
        struct stat st {};
        fstat(f.fd, &st);
        base = st.st_size;
    }
    // The sum is made in 64 bits so it cannot wrap, and a result before the start becomes 0: from
    // 10, an offset of -20 gives 0. A position past the end is kept and does not grow the file by
    // itself.
    f.position = uint32_t(std::max<int64_t>(0, base + offset));
    *position = f.position;
    return 0;
}

// For calls on something that must already be there: adds to Resolve the refusal of device names
// (error 5) and the test for existence (error 2).
int DosFiles::ResolveExisting(const std::string& name, fs::path* host, std::string* dosPath) const {
    if (int e = Resolve(name, host, dosPath)) return e;
    if (DeviceNamed(name)) return DOS_ACCESS_DENIED;
    std::error_code ec;
    return fs::exists(*host, ec) ? 0 : DOS_FILE_NOT_FOUND;
}

int DosFiles::DeleteFile(const std::string& name) {
    fs::path host;
    std::string dos;
    if (int e = ResolveExisting(name, &host, &dos)) return e;
    std::error_code ec;
    // The directory test is needed because fs::remove would also delete an empty directory.
    if (fs::is_directory(host, ec) || (AttributesOf(dos, host) & DOS_ATTRIBUTE_READ_ONLY)) return DOS_ACCESS_DENIED;
    fs::remove(host, ec);
    if (ec) return DOS_ACCESS_DENIED;
    // Done only after the removal, so a failed delete keeps the attributes and a later file of
    // this name starts without them.
    attributes_.erase(dos);
    return 0;
}

int DosFiles::RenameFile(const std::string& from, const std::string& to) {
    fs::path hostFrom, hostTo;
    std::string dosFrom, dosTo;
    if (int e = Resolve(from, &hostFrom, &dosFrom)) return e;
    if (DeviceNamed(from) || DeviceNamed(to)) return DOS_ACCESS_DENIED;
    std::error_code ec;
    if (!fs::exists(hostFrom, ec)) return DOS_FILE_NOT_FOUND;
    if (int e = Resolve(to, &hostTo, &dosTo)) return e == DOS_FILE_NOT_FOUND ? DOS_ACCESS_DENIED : e;
    // The host's rename would silently replace an existing file, so a taken name is refused first.
    if (fs::exists(hostTo, ec)) return DOS_ACCESS_DENIED;
    fs::rename(hostFrom, hostTo, ec);
    if (ec) return DOS_ACCESS_DENIED;
    // Attributes are keyed by path and have to move with the name; without this a read-only file
    // would lose its protection by being renamed.
    auto it = attributes_.find(dosFrom);
    if (it != attributes_.end()) {
        attributes_[dosTo] = it->second;
        attributes_.erase(dosFrom);
    }
    return 0;
}

namespace {

// The search state in the record's reserved first bytes is each DOS's own;
// pcsim lays it out as DOS does: drive (1: A:), FCB-form pattern, attribute
// mask, next entry, and the search's slot where DOS keeps the directory's cluster.
constexpr uint16_t kSearchDrive = 0, kSearchPattern = 1, kSearchPatternBytes = 11, kSearchMask = 12, kSearchNext = 13,
                   kSearchSlot = 15;
// Counted with A: as 1. FindNext gives up on a record without it, such as one FindFirst never
// filled.
constexpr uint8_t kSearchDriveC = 3;
// The slot must end within the reserved bytes, or the fields a program reads would overwrite the
// search state.
static_assert(kSearchSlot + 2 <= FIND_SEARCH_STATE + FIND_SEARCH_STATE_BYTES);

void FillFindRecord(uint8_t* dta, const std::string& dosName, const fs::path& host, uint8_t attr) {
    struct stat st {};
    ::stat(host.c_str(), &st);
    time_t t = st.st_mtime;
    struct tm tmv {};
    // UTC makes the times reported independent of the host's time zone.
    gmtime_r(&t, &tmv);
    uint16_t time = DosTime(unsigned(tmv.tm_hour), unsigned(tmv.tm_min), unsigned(tmv.tm_sec));
    // A DOS date cannot hold years before DOS_FIRST_YEAR, so an earlier year is raised to it with
    // month and day kept.
    uint16_t date = DosDate(unsigned(std::max(int(DOS_FIRST_YEAR), tmv.tm_year + 1900)), unsigned(tmv.tm_mon + 1),
                            unsigned(tmv.tm_mday));
    uint32_t size = (attr & DOS_ATTRIBUTE_DIRECTORY) ? 0 : uint32_t(st.st_size);
    dta[FIND_ATTRIBUTES] = attr;
    dta[FIND_TIME] = uint8_t(time);
    dta[FIND_TIME + 1] = uint8_t(time >> 8);
    dta[FIND_DATE] = uint8_t(date);
    dta[FIND_DATE + 1] = uint8_t(date >> 8);
    std::memcpy(dta + FIND_SIZE, &size, 4);
    // The field is cleared and one byte is left over, so the name always ends in a NUL.
    std::memset(dta + FIND_NAME, 0, FIND_NAME_BYTES);
    std::memcpy(dta + FIND_NAME, dosName.data(), std::min<size_t>(dosName.size(), FIND_NAME_BYTES - 1));
}

}  // namespace

// Pattern, mask and place are read from the program's DTA and only the directory is held in
// searches_, so a program can keep several searches going by switching DTAs.
int DosFiles::FindNext() {
    uint8_t* dta = &c_.memory[(uint32_t(c_.dos.DtaSegment()) << 4) + c_.dos.DtaOffset()];
    uint16_t slot = uint16_t(dta[kSearchSlot] | dta[kSearchSlot + 1] << 8);
    if (dta[kSearchDrive] != kSearchDriveC || slot >= searches_.size()) return DOS_NO_MORE_FILES;
    std::string pattern(reinterpret_cast<char*>(dta + kSearchPattern), kSearchPatternBytes);
    uint8_t mask = dta[kSearchMask];
    // This counts entries of the sorted listing, not matches, so it also passes over those that
    // were skipped.
    uint16_t index = uint16_t(dta[kSearchNext] | dta[kSearchNext + 1] << 8);
    auto listing = Listing(searches_[slot].directory);
    for (size_t i = index; i < listing.size(); i++) {
        const auto& [name, host] = listing[i];
        if (!Matches(pattern, name)) continue;
        uint8_t attr = AttributesOf(searches_[slot].dosDirectory + name, host);
        // An entry is skipped if it has a hidden, system or directory bit that the mask did not
        // ask for. A hidden file (02h) is skipped with mask 10h and shown with 12h. Read-only and
        // archive play no part.
        if (attr & (DOS_ATTRIBUTE_HIDDEN | DOS_ATTRIBUTE_SYSTEM | DOS_ATTRIBUTE_DIRECTORY) & ~mask) continue;
        dta[kSearchNext] = uint8_t(i + 1);
        dta[kSearchNext + 1] = uint8_t((i + 1) >> 8);
        FillFindRecord(dta, name, host, attr);
        return 0;
    }
    // The place is set to the end, so another call finds nothing new in an unchanged directory.
    dta[kSearchNext] = uint8_t(listing.size());
    dta[kSearchNext + 1] = uint8_t(listing.size() >> 8);
    return DOS_NO_MORE_FILES;
}

int DosFiles::FindFirst(const std::string& pattern, uint8_t attr) {
    std::string dirPart, last = pattern;
    size_t cut = pattern.find_last_of("\\/:");
    if (cut != std::string::npos) {
        // The separator stays with the directory, so "C:*.*" leaves "C:", which resolves to the
        // root.
        dirPart = pattern.substr(0, cut + 1);
        last = pattern.substr(cut + 1);
    }
    fs::path dir;
    std::string dosDir;
    if (int e = Resolve(dirPart.empty() ? "C:\\" : dirPart, &dir, &dosDir, true)) return e;
    if (last.empty()) return DOS_NO_MORE_FILES;
    if (BreaksNameRule(last)) return DOS_PATH_NOT_FOUND;
    // After 256 more searches a slot is used again, and a record that still names it then refers
    // to the newer search's directory.
    uint16_t slot = uint16_t(searchCount_++ % 256);  // the oldest searches_ are forgotten
    if (searches_.size() <= slot) searches_.resize(slot + 1u);
    searches_[slot] = Search{dir, dosDir};
    uint8_t* dta = &c_.memory[(uint32_t(c_.dos.DtaSegment()) << 4) + c_.dos.DtaOffset()];
    // Clearing the record also sets the next entry to 0, where FindNext below begins.
    std::memset(dta, 0, FIND_RECORD_BYTES);
    dta[kSearchDrive] = kSearchDriveC;
    std::memcpy(dta + kSearchPattern, FcbPattern(last).data(), kSearchPatternBytes);
    dta[kSearchMask] = attr;
    dta[kSearchSlot] = uint8_t(slot);
    dta[kSearchSlot + 1] = uint8_t(slot >> 8);
    // DeviceNamed ignores the extension, so "CON.*" would pass for the device; a pattern with
    // wildcards is therefore left to the file search. A device's next entry is set to FFFFh, past
    // the listing, and its time, date and size stay 0.
    if (const CharDevice* device = DeviceNamed(last); device && last.find_first_of("*?") == std::string::npos) {
        // A device is found whatever the mask; the search ends with it.
        dta[kSearchNext] = dta[kSearchNext + 1] = 0xFF;
        dta[FIND_ATTRIBUTES] = DOS_ATTRIBUTE_DEVICE;
        std::memcpy(dta + FIND_NAME, device->name, std::strlen(device->name));
        return 0;
    }
    return FindNext();
}

int DosFiles::GetAttributes(const std::string& name, uint16_t* attr) {
    fs::path host;
    std::string dos;
    if (int e = ResolveExisting(name, &host, &dos)) return e;
    *attr = AttributesOf(dos, host);
    return 0;
}

int DosFiles::SetAttributesOf(const std::string& name, uint16_t attr) {
    fs::path host;
    std::string dos;
    // Existence comes first, so a missing file gives error 2 even when the attributes asked for
    // are not allowed.
    if (int e = ResolveExisting(name, &host, &dos)) return e;
    if (attr & ~kAttrSettable) return DOS_ACCESS_DENIED;  // directory and volume bits are not the caller's to set
    // A 0 is stored rather than erased, because a missing entry would bring the archive bit back.
    attributes_[dos] = uint8_t(attr);
    return 0;
}

void DosFiles::CloseAllHandles(uint16_t psp) {
    uint16_t saved = c_.dos.CurrentPsp();
    // SftIndex and CloseHandle work on the current PSP, so psp is made current for the loop and
    // the caller's is put back after it.
    c_.dos.SetCurrentPsp(psp);
    uint16_t size = c_.Word(psp, PSP_HANDLE_COUNT);
    for (uint16_t h = 0; h < size; h++)
        if (SftIndex(h) >= 0) CloseHandle(h);
    c_.dos.SetCurrentPsp(saved);
}

// One drive, C:, of 4 KB clusters; its free space is what SetDiskSpace left
// (a large disk when unlimited).
bool DosFiles::DiskFreeSpace(uint8_t driveNumber, DiskGeometry* geometry) const {
    constexpr uint16_t kSectorsPerCluster = 8, kBytesPerSector = 512, kClusters = 0xFFF0;
    constexpr uint64_t kClusterBytes = kSectorsPerCluster * kBytesPerSector;
    // Drive numbers count A: as 1, and 0 is the current drive. 0 becomes -1 here, which is no
    // floppy drive, and is answered as C: below.
    const int unit = c_.floppies.Unit(driveNumber - 1);
    if (unit >= 0) {
        if (!c_.floppies.Disk(unit)) return false;
        // A 1.44 MB diskette: 2847 clusters of one sector, less what its files take.
        constexpr uint16_t kFloppyClusters = 2847;
        // Each file takes whole sectors, so 513 bytes count as 2, and a directory counts as 1. The
        // total is capped at the diskette's size so that the free count cannot fall below 0.
        uint64_t used = 0;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(c_.floppies.Disk(unit)->directory, ec))
            used += e.is_regular_file(ec) ? (e.file_size(ec) + kBytesPerSector - 1) / kBytesPerSector : 1;
        *geometry = DiskGeometry{1, uint16_t(kFloppyClusters - std::min<uint64_t>(used, kFloppyClusters)),
                                 kBytesPerSector, kFloppyClusters};
        return true;
    }
    if (driveNumber != 0 && driveNumber != 3) return false;
    // A part of a cluster is not free space: 10000 bytes left give 2 clusters of 4096. The count
    // is capped at kClusters, since it is returned in 16 bits.
    uint64_t free = diskSpace_ ? *diskSpace_ / kClusterBytes : kClusters;
    *geometry =
        DiskGeometry{kSectorsPerCluster, uint16_t(std::min<uint64_t>(free, kClusters)), kBytesPerSector, kClusters};
    return true;
}

}  // namespace pcsim::detail
