#pragma once

#include "file_access.h"

namespace quorvane::testing {

// The system's own file access, for test doubles that change only some of its operations.
class ForwardingFileAccess : public FileAccess {
public:
    std::unique_ptr<OpenFile> OpenForReading(const std::string& path) override
    {
        return System().OpenForReading(path);
    }
    WriteOpen OpenForWriting(const std::string& path, WriteOpening how) override
    {
        return System().OpenForWriting(path, how);
    }
    WriteOpen CreateNew(const std::string& path, const std::string& model) override
    {
        return System().CreateNew(path, model);
    }
    void CopyAttributes(const std::string& from, const std::string& to) noexcept override
    {
        System().CopyAttributes(from, to);
    }
    void Unhide(const std::string& path) noexcept override { System().Unhide(path); }
    ZoneMark ZoneMarkOf(const std::string& path, const FileIdentity& file) override
    {
        return System().ZoneMarkOf(path, file);
    }
    bool SetZoneMark(const std::string& path, const std::string& text) override
    {
        return System().SetZoneMark(path, text);
    }
    FileChange Replace(const std::string& from, const std::string& to) override
    {
        return System().Replace(from, to);
    }
    FileChange Remove(const std::string& path, const FileIdentity& identity) noexcept override
    {
        return System().Remove(path, identity);
    }
    void Pause(std::chrono::milliseconds span) noexcept override { System().Pause(span); }
    unsigned long ProcessId() const override { return System().ProcessId(); }

private:
    static FileAccess& System() { return SystemFileAccess(); }
};

}  // namespace quorvane::testing
