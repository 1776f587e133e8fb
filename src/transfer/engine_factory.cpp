// The engines by protocol.
#include "transfer/engine_factory.h"

#include "transfer/bplus/bplus_engine.h"
#include "transfer/kermit/kermit_receiver.h"
#include "transfer/kermit/kermit_sender.h"
#include "transfer/xymodem_receiver.h"
#include "transfer/xymodem_sender.h"
#include "transfer/zmodem/zmodem_receiver.h"
#include "transfer/zmodem/zmodem_sender.h"

namespace telvora::transfer {

// No engine and started false come back when no branch matches, such as CisBPlus without a bplus
// context or a sink.
StartedEngine startEngine(Protocol protocol, Direction direction, const EngineParts& parts) {
    StartedEngine out;
    // ASCII parts take precedence over the protocol.
    if (parts.ascii) {
        FileInfo file;
        file.name = std::string(parts.fileName);
        // The engines open their file on their first pump: a missing file ends there.
        if (direction == Direction::Send && parts.source)
            out.engine = std::make_unique<AsciiSender>(parts.link, *parts.source, parts.reporter,
                                                       parts.ascii->send, parts.ascii->shown);
        else if (parts.sink)
            out.engine = std::make_unique<AsciiReceiver>(parts.link, *parts.sink, parts.reporter,
                                                         file, parts.ascii->receive);
        // For ASCII, started only means an engine was built; the file itself is opened on the
        // first pump.
        out.started = out.engine != nullptr;
    } else if (isXModemFamily(protocol) || isYModemFamily(protocol)) {
        if (direction == Direction::Send) {
            auto e =
                std::make_unique<xy::Sender>(protocol, parts.link, *parts.source, parts.reporter);
            // The engine is returned even when start fails, with started false.
            out.started = e->start();
            out.engine = std::move(e);
        } else {
            auto e =
                std::make_unique<xy::Receiver>(protocol, parts.link, *parts.sink, parts.reporter);
            // The receiver's start takes the file name from parts.
            out.started = e->start(parts.fileName);
            out.engine = std::move(e);
        }
    } else if (protocol == Protocol::ZModem) {
        // The ZModem engines start in their constructors.
        if (direction == Direction::Send)
            out.engine =
                std::make_unique<zmodem::Sender>(parts.link, *parts.source, parts.reporter);
        else
            out.engine =
                std::make_unique<zmodem::Receiver>(parts.link, *parts.sink, parts.reporter);
        out.started = true;
    } else if (protocol == Protocol::CisBPlus && parts.bplus && parts.sink) {
        // The host chooses the direction; the engine starts at the packet's digit.
        const bplus::Context& c = *parts.bplus;
        // The direction argument is not used here; the host decides it.
        out.engine = std::make_unique<bplus::BplusEngine>(parts.link, *parts.sink, c.files,
                                                          parts.reporter, c.state, c.options);
        out.started = true;
    } else if (protocol == Protocol::Kermit) {
        const kermit::Options opts{parts.sevenBitLine};
        if (direction == Direction::Send) {
            auto e =
                std::make_unique<kermit::Sender>(parts.link, *parts.source, parts.reporter, opts);
            out.started = e->start();
            out.engine = std::move(e);
        } else {
            out.engine =
                std::make_unique<kermit::Receiver>(parts.link, *parts.sink, parts.reporter, opts);
            // The Kermit receiver counts as started without a start call.
            out.started = true;
        }
    }
    return out;
}

} // namespace telvora::transfer
