#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "state/app_state.h"

namespace brisvale::vault {

// The record of a swap under way, in the data directory. While it exists the ledger's items
// may be split between the data directory and the folders it names.
inline constexpr const char* kSwapRecordName = ".ledger-swap.json";

// Removes a folder when it holds nothing (a set-aside folder nothing was moved into).
void remove_if_empty(const std::filesystem::path& folder);

// One rename of a swap; it must never replace what is at the target. Tests use their own to
// fail, or end the process, at a chosen step.
using MoveStep = std::function<void(const std::filesystem::path&, const std::filesystem::path&)>;
// The step every swap uses when its caller names none; empty restores the durable rename.
void set_move_step_for_tests(MoveStep step);

// Moves the current ledger (database with its rollback journal, key file, documents) into
// `aside`, a new folder under the data directory's `backups`, then, when `staging` (another
// folder under `backups`) is given, moves the database, key file and documents found there
// into the data directory. Before the first rename it writes a flushed record of the plan, so
// a process that dies part-way is set right by finish_interrupted_swap at the next start.
// A failure puts the previous ledger back and throws CommandError with the operating
// system's text. Locks the vault first.
void swap_ledger(AppState& state, const std::filesystem::path& aside,
                 const std::optional<std::filesystem::path>& staging, const MoveStep& move = {});

// Run by the setup step. When a swap record is present: completes the swap when every part
// of the incoming ledger is still there (for a set-aside alone, always), otherwise puts the
// previous ledger back; records what it did (see read_swap_notice), then removes the swap
// record. Answers a text to report, if any.
std::optional<std::string> finish_interrupted_swap(const std::filesystem::path& data_dir);

// What became of the last swap, written by whichever side finished it (the run that did it,
// or the start that completed or undid it after a crash), kept in the data directory until a
// ledger is next opened (or another swap begins), so the person is told which ledger is here
// now even when the program ended before its window heard the answer.
inline constexpr const char* kSwapNoticeName = ".ledger-swap-done.json";
// The notice as the page reads it: {"op": "restore" | "reset" | "start_over", "finished":
// true when the swap was completed, false when the previous ledger was put back, "at": Unix
// seconds, "aside": the full path of the folder that holds the previous ledger, or null when
// there is none}; null when there is no notice (or it cannot be read).
// Notices this run of the program wrote itself (its own page had the command's answer) are left
// out unless asked for.
enum class NoticeOf { kEarlierRun, kAnyRun };
Json read_swap_notice(const std::filesystem::path& data_dir, NoticeOf of = NoticeOf::kEarlierRun);
void clear_swap_notice(const std::filesystem::path& data_dir);

// Run by the setup step after finish_interrupted_swap: removes what interrupted work left
// behind and nothing refers to, last changed before `before`: staging folders under
// `backups` other than the one a remaining swap record names (all of them are kept while a
// record cannot be read), the half-written safety archive of a reset cut short, set-aside
// folders left empty, and the temporary files of the swap record, the notice and the key
// file.
void remove_swap_litter(const std::filesystem::path& data_dir,
                        std::filesystem::file_time_type before);

}  // namespace brisvale::vault
