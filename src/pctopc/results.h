// Results of the link's operations: 0 for success, otherwise the number of the message
// that describes the failure (1600 + code for a DOS error reported by the remote).
#pragma once
#include "base/message_ids.h"

#include <string>
#include <string_view>

namespace telvora::pctopc {

inline constexpr int kOk = 0;
inline constexpr int kCarrierLost = 10;
inline constexpr int kUserCancelled = 1578;
inline constexpr int kNoAcknowledge = 1579;
inline constexpr int kTimedOut = 1580;
inline constexpr int kBadBlockNumber = 1581;
inline constexpr int kPasswordIncorrect = 1583;
inline constexpr int kNoReplacePrivilege = 1584;
inline constexpr int kRemoteErrorBase = 1600;
inline constexpr int kRemoteFileNotFound = 1602;
inline constexpr int kRemotePathNotFound = 1603;
inline constexpr int kRemoteCancelled = 1707;

// DOS error codes the remote reports (and tvhost sends).
namespace dos {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kRemoveCurrent = 16;
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kFileExists = 80;
inline constexpr int kCannotMakeDir = 82;
inline constexpr int kDiskFull = 84;
} // namespace dos

// The result of an error report from the remote: 1600 plus its code. A report without
// a code is an unknown error (1600), never whatever the buffer held before.
int remoteErrorResult(int code);

// The message text of a result (with its "^" marks); codes without a text of their own
// read as an unknown remote error. Empty for 0 and for a user cancel (nothing shown).
std::string resultText(int result);

} // namespace telvora::pctopc
