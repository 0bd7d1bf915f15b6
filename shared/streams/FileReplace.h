#pragma once
// Saving a file so that a full disk, a failing write or a kill never costs
// the old file: the data go into a temporary beside the target, which
// replaces the target only after every byte is written, flushed to the
// disk and the file closed. The temporaries carry the host and process
// that made them, so a later save or start can tell a killed save's
// leftover from one still being written and remove it.

#include <functional>
#include <string>
#include <string_view>

#include "Streams.h"

namespace kelmoria {

// Raises EStreamError with the German reason (the target named) when the
// temporary cannot be made, a write, the flush or the close fails, or the
// rename does not happen; the target is then as it was and the temporary
// gone. A target that exists keeps its permissions; a symbolic link keeps
// pointing at the file, which is replaced. Before writing, stale
// temporaries of the same target are removed.
void WriteFileReplacing(const std::string& FileName, const std::function<void(TStream&)>& Write);
void WriteFileReplacing(const std::string& FileName, std::string_view Bytes);

// Why a save failed, for a message that names the file itself: the German
// reason of the system error, else the error's own text.
std::string SaveFailureReason(const EStreamError& Error);

// Whether a bare file name is a temporary of WriteFileReplacing; TargetName
// is then set to (the start of) the name of the file it was meant for.
bool IsReplacingTemporary(const std::string& Name, std::string* TargetName = nullptr);

// Removes the temporaries in Folder that a save left behind when it was
// killed: those of this host whose process is gone (or is this process but
// no longer writing them). With TargetName only those meant for that file,
// and its ".tmp" of the older naming. Returns how many were removed;
// failures to remove are left quietly for the next time.
int RemoveStaleTemporaries(const std::string& Folder, const std::string& TargetName = {});

}  // namespace kelmoria
