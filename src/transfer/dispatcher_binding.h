// Hooks a TransferSession into the program's tick dispatcher: the transfer states (20,
// 40, 50, 402 and the end's 330) run the session's tick, and the activity state follows
// the session until it is back at Terminal (10).
#pragma once
#include "shell/activity.h"
#include "shell/dispatcher.h"
#include "transfer/transfer_session.h"

namespace telvora::transfer {

// The activity states a transfer of this library stands in.
inline constexpr int kTransferStates[] = {20, 40, 50, 402, TransferSession::kEndingState};

void bindTransferSteps(shell::TickDispatcher& dispatcher, shell::ActivityState& activity,
                       TransferSession& session);

// StartSend / StartReceive from state 10: starts the session and moves the activity
// state into its first transfer state. False when it did not start (state unchanged).
bool startTransfer(shell::ActivityState& activity, TransferSession& session,
                   const TransferRequest& req);

} // namespace telvora::transfer
