// DOS's files: drive C: (a host directory) and the diskettes' directories,
// the attributes DOS keeps for their entries, the system file table behind
// every program's handles, and the searches of find-first and find-next.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pcsim::detail {

struct Core;

// A character device: a name that exists in every directory.
struct CharDevice {
    const char* name;
    uint16_t info;  // IOCTL 4400h device information word
    bool console;   // CON: keyboard and screen; every other device reads nothing
};
// The device a DOS path names (its last part, extension ignored), or nullptr.
const CharDevice* DeviceNamed(std::string_view path);
const CharDevice* ConsoleDevice();

// What an open file allows: the access code of function 3Dh's AL (bits 0-2).
enum class FileAccess : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };

// An entry of the system file table.
struct OpenFile {
    int fd = -1;  // -1 for a device
    const CharDevice* device = nullptr;
    FileAccess access = FileAccess::ReadWrite;
    uint32_t position = 0;
    int refs = 0;
    std::string dosPath;  // "C:\DIR\NAME.EXT"
};

// Where a find-first looks; the find record in the DTA names its slot.
struct Search {
    std::filesystem::path directory;
    std::string dosDirectory;
};

// The handle tables (in each PSP) and the find records (in the DTA) are
// guest memory, and the current PSP and DTA, the diskettes and the console
// device's reads and writes belong to the rest of DOS: those it reaches
// through the core. The calls that can fail return 0 or a DOS error code;
// ReadHandle gives -1 while a read of CON waits for its line.
class DosFiles {
public:
    DosFiles(Core& core, std::filesystem::path drive) : c_(core), drive_(std::move(drive)) {}

    const std::filesystem::path& Drive() const { return drive_; }
    // The system file table with the console on entries 0 to 2.
    void Init();
    // Attributes DOS keeps for an entry, whatever the bits (the host's own call).
    void KeepAttributes(const std::string& dosPath, uint8_t attr) { attributes_[dosPath] = attr; }
    // The free space of drive C:; nullopt: unlimited.
    void SetDiskSpace(std::optional<uint64_t> bytes) { diskSpace_ = bytes; }

    int CreateFile(const std::string& name, uint8_t attr, uint16_t* handle);
    int OpenFileHandle(const std::string& name, uint8_t mode, uint16_t* handle);
    int CloseHandle(uint16_t handle);
    int ReadHandle(uint16_t handle, uint32_t linear, uint16_t count, uint16_t* done);
    int WriteHandle(uint16_t handle, uint32_t linear, uint16_t count, uint16_t* done);
    int SeekHandle(uint16_t handle, uint8_t how, int32_t offset, uint32_t* position);
    // A new file in directory (a DOS path ending in '\\' or ':', or empty for
    // the current one) under a name no entry there has; *name gets the name.
    int CreateUniqueFile(const std::string& directory, uint8_t attr, uint16_t* handle, std::string* name);
    int DeleteFile(const std::string& name);
    int RenameFile(const std::string& from, const std::string& to);
    // Function 36h for drive (0 the current one, 1 A:): false for a drive
    // that does not exist; else the geometry and the free clusters.
    struct DiskGeometry {
        uint16_t sectorsPerCluster, freeClusters, bytesPerSector, totalClusters;
    };
    bool DiskFreeSpace(uint8_t drive, DiskGeometry* geometry) const;
    int FindFirst(const std::string& pattern, uint8_t attr);
    int FindNext();
    int GetAttributes(const std::string& name, uint16_t* attr);
    int SetAttributesOf(const std::string& name, uint16_t attr);
    int DeviceInformation(uint16_t handle, uint16_t* info);
    void CloseAllHandles(uint16_t psp);

    // The current PSP's handle table (linear address of entry 0).
    uint32_t HandleTable() const;
    // The file table entry behind a handle of the current PSP, or -1.
    int SftIndex(uint16_t handle) const;
    // A free handle of the current PSP on file table entry sftIndex.
    int NewHandle(int sftIndex, uint16_t* handle);
    OpenFile& File(int sftIndex) { return sft_[size_t(sftIndex)]; }
    const std::vector<OpenFile>& Table() const { return sft_; }
    // Whether a handle table entry names an open file (a child inherits it).
    bool IsOpen(uint8_t entry) const { return entry < sft_.size() && sft_[entry].refs != 0; }
    // A handle table entry more on that file (a PSP built with it).
    void AddReference(uint8_t entry) { sft_[entry].refs++; }

    // DOS name to the host path; error code when a directory on the way is missing.
    int Resolve(const std::string& name, std::filesystem::path* host, std::string* dosPath,
                bool wantParentOnly = false) const;

private:
    // Resolve, for a file or directory that exists: 2 when missing, 5 for a device.
    int ResolveExisting(const std::string& name, std::filesystem::path* host, std::string* dosPath) const;
    uint8_t AttributesOf(const std::string& dosPath, const std::filesystem::path& host) const;
    int OpenDevice(const CharDevice* device, uint16_t* handle);
    int FreeHandle() const;  // the current PSP's first free entry, -1: all in use
    // A read of a device: CON's line from the keyboard, nothing from the
    // others; -1 while CON's line is not done.
    int ReadDevice(const OpenFile& f, uint32_t linear, uint16_t count, uint16_t* done);

    Core& c_;
    std::filesystem::path drive_;                // drive C:
    std::map<std::string, uint8_t> attributes_;  // by DOS path; files not listed: archive
    std::optional<uint64_t> diskSpace_;          // free bytes on C:; nullopt: unlimited
    std::vector<OpenFile> sft_;                  // the system file table
    std::vector<Search> searches_;               // by slot; the oldest are reused
    uint32_t searchCount_ = 0;                   // find-firsts so far
    uint32_t uniqueNames_ = 0;                   // names handed out by CreateUniqueFile
};

}  // namespace pcsim::detail
