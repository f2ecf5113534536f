#pragma once

#include <string>
#include <string_view>

#include "lead_bytes.h"

namespace quorvane {

// A path text cut into its pieces; laid end to end they give back the text.
struct PathParts {
    std::string drive;  // "D:" or empty
    std::string dir;    // up to and including the last separator, or empty
    std::string base;
    std::string ext;  // from the last dot of the final component, or empty
};

// Pure byte-string logic: no file-system access and no normalisation of separators, case or spaces.
PathParts SplitPath(std::string_view path, const LeadByteSet& leadBytes);
std::string JoinPath(const PathParts& parts, const LeadByteSet& leadBytes);

// The path beside the input with "chg" before the extension's dot, or at the end: data.bin gives
// datachg.bin. Always exactly the input with three bytes inserted.
std::string DeriveOutputPath(std::string_view path, const LeadByteSet& leadBytes);

// The two forms of a temporary's name.
enum class TemporaryForm {
    Full,   // named after the output: datachg.bin.quorvane-1234-1.tmp
    Short,  // where the full name would pass the system's limit: quorvane-1234-1.tmp
};

// Where a result is written before it takes the output's place: beside the output, named after the
// program and the process. Attempts number the names one process may need.
std::string TemporaryPathFor(std::string_view outputPath,
                             const LeadByteSet& leadBytes,
                             TemporaryForm form,
                             unsigned long processId,
                             unsigned attempt);

}  // namespace quorvane
