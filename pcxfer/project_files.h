// The project files of the transfers, named by the project settings and
// reached through the platform's file system with the folders' own codecs.
#pragma once

#include "common/project_settings.h"
#include "pcxfer/transfers.h"
#include "platform/files.h"

namespace pcxfer {

class DiskProjectFiles : public ProjectFiles {
public:
    DiskProjectFiles(plat::FileSystem &files, const common::ProjectSettings &settings)
        : files_(files), settings_(settings) {}

    std::optional<std::vector<FileNode>> ReadLadder() override;
    void WriteLadder(const std::vector<FileNode> &nodes) override;
    std::optional<Bytes> ReadFile(WordFile which) override;
    void WriteFile(WordFile which, const Bytes &bytes) override;
    void DeleteFile(WordFile which) override;
    std::optional<EnvironmentData> ReadEnvironment() override;
    void WriteEnvironment(const EnvironmentData &env) override;

    std::string NameOf(WordFile which) const;

private:
    plat::FileSystem &files_;
    const common::ProjectSettings &settings_;
};

} // namespace pcxfer
