// Transfer steps in the tick dispatcher.
#include "transfer/dispatcher_binding.h"

namespace telvora::transfer {

void bindTransferSteps(shell::TickDispatcher& dispatcher, shell::ActivityState& activity,
                       TransferSession& session) {
    for (int state : kTransferStates) {
        // Every transfer state runs the same step. The references are captured, so activity and
        // session must outlive the dispatcher's use of these steps.
        dispatcher.setStep(state, [&activity, &session] {
            session.tick();
            activity.state = session.activityState();
        });
    }
}

bool startTransfer(shell::ActivityState& activity, TransferSession& session,
                   const TransferRequest& req) {
    // When start fails, activity.state keeps its current value.
    if (!session.start(req)) return false;
    activity.state = session.activityState();
    return true;
}

} // namespace telvora::transfer
