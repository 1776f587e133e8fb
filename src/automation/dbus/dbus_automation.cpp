/*
 * Carries the automation engine over D-Bus in both directions. Incoming method calls reach
 * ServerObject, which checks each signature and passes the caller's unique name and the arguments
 * to the Engine. It then turns the engine's Answer into a reply. Outgoing work arrives through the
 * transport methods. initiate lists the bus names and asks every other instance, send makes an
 * asynchronous call whose reply returns to the engine by token, and advised and terminated emit
 * signals aimed at one partner. Signals from other instances and NameOwnerChanged also feed the
 * engine.
 */
#include "automation/dbus/dbus_automation.h"

#include "automation/dbus/bus_names.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTimer>

namespace telvora::automation {
namespace {

// Returned by introspect. Its argument types match the signatures serve() accepts and the calls
// send() builds.
constexpr const char* kIntrospection = R"(  <interface name="org.telvora.Automation">
    <method name="Initiate"><arg name="app" type="s" direction="in"/><arg name="topic" type="s" direction="in"/><arg name="conversation" type="u" direction="out"/></method>
    <method name="Execute"><arg name="conversation" type="u" direction="in"/><arg name="command" type="s" direction="in"/><arg name="ok" type="b" direction="out"/></method>
    <method name="Request"><arg name="conversation" type="u" direction="in"/><arg name="item" type="s" direction="in"/><arg name="ok" type="b" direction="out"/><arg name="value" type="s" direction="out"/></method>
    <method name="Poke"><arg name="conversation" type="u" direction="in"/><arg name="item" type="s" direction="in"/><arg name="data" type="s" direction="in"/><arg name="ok" type="b" direction="out"/></method>
    <method name="Advise"><arg name="conversation" type="u" direction="in"/><arg name="item" type="s" direction="in"/><arg name="ok" type="b" direction="out"/></method>
    <method name="Unadvise"><arg name="conversation" type="u" direction="in"/><arg name="item" type="s" direction="in"/><arg name="ok" type="b" direction="out"/></method>
    <method name="Terminate"><arg name="conversation" type="u" direction="in"/><arg name="ok" type="b" direction="out"/></method>
    <method name="Run"><arg name="topic" type="s" direction="in"/><arg name="command" type="s" direction="in"/><arg name="ok" type="b" direction="out"/></method>
    <method name="Read"><arg name="topic" type="s" direction="in"/><arg name="item" type="s" direction="in"/><arg name="value" type="s" direction="out"/></method>
    <method name="Write"><arg name="topic" type="s" direction="in"/><arg name="item" type="s" direction="in"/><arg name="data" type="s" direction="in"/><arg name="ok" type="b" direction="out"/></method>
    <signal name="Advised"><arg name="conversation" type="u"/><arg name="item" type="s"/><arg name="value" type="s"/></signal>
    <signal name="Terminated"><arg name="conversation" type="u"/></signal>
  </interface>
)";

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Maps an outgoing request to the method name the partner's serve() dispatches on. The empty
// string comes back only for a value outside the enum.
const char* memberOf(Request r) {
    switch (r) {
    case Request::Execute: return "Execute";
    case Request::Request: return "Request";
    case Request::Poke: return "Poke";
    case Request::Advise: return "Advise";
    case Request::Unadvise: return "Unadvise";
    case Request::Terminate: return "Terminate";
    }
    return "";
}

} // namespace

// Every call names its caller's connection; the engine decides, this only translates.
class DbusAutomation::ServerObject : public QDBusVirtualObject {
public:
    explicit ServerObject(DbusAutomation& owner) : owner_(owner) {}

    QString introspect(const QString& path) const override {
        return path == bus::kPath ? QString::fromLatin1(kIntrospection) : QString();
    }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        if (m.type() != QDBusMessage::MethodCallMessage) return false;
        // An empty interface is accepted, since a D-Bus caller may leave it out. Calls for another
        // interface, and messages that are not method calls, are left to other handlers.
        if (!m.interface().isEmpty() && m.interface() != bus::kInterface) return false;
        QDBusMessage reply;
        // When serve declines the member, no reply is sent here and onServed is not called.
        if (!serve(m, reply)) return false;
        c.send(reply);
        if (owner_.onServed) owner_.onServed();
        return true;
    }

private:
    bool serve(const QDBusMessage& m, QDBusMessage& reply) {
        Engine& e = owner_.engine_;
        // The sender's unique connection name. The engine ties each conversation to it and answers
        // stranger for a conversation that is not the sender's.
        const std::string from = m.service().toStdString();
        const QVariantList a = m.arguments();
        const QString member = m.member();
        const QString sig = m.signature();
        auto s = [&](int i) { return a.value(i).toString().toStdString(); };
        auto u = [&](int i) { return a.value(i).toUInt(); };
        // A stranger result becomes a kNotYours error; any other result becomes a reply that
        // carries only ok.
        auto answer = [&](const Answer& r) {
            return r.stranger ? m.createErrorReply(bus::kNotYours, "not your conversation")
                              : m.createReply(r.ok);
        };
        // On a signature mismatch the error reply is stored and the branch still returns true, so
        // handleMessage sends it. The s and u readers run only after a match.
        auto expect = [&](const char* want) {
            if (sig == want) return true;
            reply = m.createErrorReply(QDBusError::InvalidArgs,
                                       "expected arguments " + QString::fromLatin1(want));
            return false;
        };
        if (member == "Initiate") {
            if (expect("ss")) reply = m.createReply(e.initiate(from, s(0), s(1)));
        } else if (member == "Execute") {
            if (expect("us")) reply = answer(e.execute(from, u(0), s(1)));
        } else if (member == "Request") {
            if (!expect("us")) return true;
            const Answer r = e.request(from, u(0), s(1));
            // Request answers with two values, ok and the item's text, matching the interface's
            // "b" and "s" out arguments.
            reply = r.stranger ? answer(r) : m.createReply(QVariantList{r.ok, qs(r.text)});
        } else if (member == "Poke") {
            if (expect("uss")) reply = answer(e.poke(from, u(0), s(1), s(2)));
        } else if (member == "Advise") {
            if (expect("us")) reply = answer(e.advise(from, u(0), s(1)));
        } else if (member == "Unadvise") {
            if (expect("us")) reply = answer(e.unadvise(from, u(0), s(1)));
        } else if (member == "Terminate") {
            if (expect("u")) reply = answer(e.terminate(from, u(0)));
        } else if (member == "Run") {
            if (expect("ss")) reply = m.createReply(e.runCommand(from, s(0), s(1)).ok);
        } else if (member == "Read") {
            if (!expect("ss")) return true;
            const Answer r = e.readItem(from, s(0), s(1));
            // Read has only a string out argument, so a failure becomes a kRefused error rather
            // than a false.
            reply = r.ok ? m.createReply(qs(r.text))
                         : m.createErrorReply(bus::kRefused, "no such item or topic");
        } else if (member == "Write") {
            if (expect("sss")) reply = m.createReply(e.writeItem(from, s(0), s(1), s(2)).ok);
        } else {
            return false;
        }
        return true;
    }

    DbusAutomation& owner_;
};

DbusAutomation::DbusAutomation(Engine& engine, const QDBusConnection& connection)
    : engine_(engine), connection_(connection), server_(std::make_unique<ServerObject>(*this)) {
    if (!connection_.isConnected()) return;
    // Each failing step returns early, which leaves onBus_ false and the engine without this
    // transport.
    if (!connection_.registerVirtualObject(bus::kPath, server_.get())) return;
    instanceName_ = bus::kInstancePrefix + QString::number(QCoreApplication::applicationPid());
    if (!connection_.registerService(instanceName_)) return;
    // The well-known name goes to the first instance; later ones keep only their own.
    connection_.interface()->registerService(bus::kService,
                                             QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
    // An empty service subscribes to these signals from any sender; the sender is then told apart
    // by m.service().
    connection_.connect(QString(), bus::kPath, bus::kInterface, "Advised", this,
                        SLOT(onAdvised(QDBusMessage)));
    connection_.connect(QString(), bus::kPath, bus::kInterface, "Terminated", this,
                        SLOT(onTerminated(QDBusMessage)));
    // NameOwnerChanged reports every connection that leaves the bus, and onNameOwnerChanged turns
    // that into partnerGone.
    connection_.connect("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "NameOwnerChanged", this,
                        SLOT(onNameOwnerChanged(QString, QString, QString)));
    // The engine learns its own name and receives this transport only after every registration
    // above has succeeded.
    engine_.setSelf(connection_.baseService().toStdString());
    engine_.setTransport(this);
    onBus_ = true;
}

DbusAutomation::~DbusAutomation() {
    // Cleared even when the object never got on the bus, so the engine keeps no pointer to this
    // transport.
    engine_.setTransport(nullptr);
    if (!onBus_) return;
    connection_.unregisterObject(bus::kPath);
    connection_.unregisterService(instanceName_);
    connection_.unregisterService(bus::kService);
}

void DbusAutomation::finish(int boundMs) {
    // Shutdown starts the terminations. The loop then pumps events until the engine counts none
    // pending or boundMs have passed.
    engine_.shutdown();
    QElapsedTimer t;
    t.start();
    QTimer wake; // WaitForMoreEvents returns at least this often
    // The timer fires every 20 ms. With boundMs = 500, the loop ends within about 520 ms even if
    // no reply arrives.
    wake.start(20);
    while (engine_.pendingTerminations() > 0 && t.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::ExcludeUserInputEvents);
}

// Every instance's own name but ours, asked at once; each acceptance comes back alone.
void DbusAutomation::initiate(std::uint64_t token, std::string_view app, std::string_view topic) {
    QDBusMessage list = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames");
    auto* w = new QDBusPendingCallWatcher(connection_.asyncCall(list, bus::kCallTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this,
            [this, token, a = qs(app), t = qs(topic)](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusMessage r = w->reply();
                // A failed or empty ListNames reply starts nothing, but the watcher is still
                // deleted.
                if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return;
                initiateEach(token, r.arguments().first().toStringList(), a, t);
            });
}

void DbusAutomation::initiateEach(std::uint64_t token, const QStringList& names, const QString& app,
                                  const QString& topic) {
    for (const QString& name : names) {
        // Only per-instance names are asked, and never this instance's own. Among ":1.5",
        // "org.telvora.Telvora.p123" and "org.telvora.Telvora.p456", seen from p123, only p456 is
        // asked.
        if (!name.startsWith(bus::kInstancePrefix) || name == instanceName_) continue;
        QDBusMessage call =
            QDBusMessage::createMethodCall(name, bus::kPath, bus::kInterface, "Initiate");
        call << app << topic;
        auto* w =
            new QDBusPendingCallWatcher(connection_.asyncCall(call, bus::kCallTimeoutMs), this);
        connect(w, &QDBusPendingCallWatcher::finished, this,
                [this, token](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    const QDBusMessage r = w->reply();
                    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return;
                    // A conversation number of zero is a refusal and is not passed on.
                    const std::uint32_t conv = r.arguments().first().toUInt();
                    // The reply names the answering connection itself, as its signals will.
                    if (conv) engine_.initiated(token, r.service().toStdString(), conv);
                });
    }
}

void DbusAutomation::send(const Outgoing& o) {
    QDBusMessage call = QDBusMessage::createMethodCall(qs(o.partner), bus::kPath, bus::kInterface,
                                                       memberOf(o.what));
    // The conversation number always comes first, and the rest follows the member's signature.
    // That is "us" for Execute and the item requests, "uss" for Poke and "u" for Terminate.
    call << o.conversation;
    switch (o.what) {
    case Request::Execute: call << qs(o.text); break;
    case Request::Poke: call << qs(o.item) << qs(o.text); break;
    case Request::Terminate: break;
    default: call << qs(o.item); break;
    }
    auto* w = new QDBusPendingCallWatcher(connection_.asyncCall(call, bus::kCallTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this,
            [this, token = o.token, partner = o.partner](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusMessage r = w->reply();
                if (token == 0) return; // nobody waits for it
                if (r.type() == QDBusMessage::ErrorMessage) {
                    // No answer at all is left to the deadline; a refusal is a "no".
                    if (r.errorName() != "org.freedesktop.DBus.Error.NoReply")
                        engine_.answered(token, partner, kNegative, {});
                    return;
                }
                const QVariantList a = r.arguments();
                // The first argument is ok. A second argument, as a Request reply carries, is the
                // text; otherwise the text is empty.
                const bool ok = !a.isEmpty() && a.first().toBool();
                const std::string text =
                    a.size() > 1 ? a[1].toString().toStdString() : std::string();
                engine_.answered(token, partner, ok ? kPositive : kNegative, text);
            });
}

void DbusAutomation::advised(const PartnerId& to, std::uint32_t conv, std::string_view item,
                             std::string_view value) {
    // The signal is targeted, so only that partner receives it and not every listener on the
    // interface.
    QDBusMessage s =
        QDBusMessage::createTargetedSignal(qs(to), bus::kPath, bus::kInterface, "Advised");
    s << conv << qs(item) << qs(value);
    connection_.send(s);
}

void DbusAutomation::terminated(const PartnerId& to, std::uint32_t conv) {
    QDBusMessage s =
        QDBusMessage::createTargetedSignal(qs(to), bus::kPath, bus::kInterface, "Terminated");
    s << conv;
    connection_.send(s);
}

void DbusAutomation::onAdvised(const QDBusMessage& m) {
    // The signature check guarantees three arguments before a[0] to a[2] are read.
    if (m.signature() != "uss") return;
    const QVariantList a = m.arguments();
    engine_.advisedData(m.service().toStdString(), a[0].toUInt(), a[1].toString().toStdString(),
                        a[2].toString().toStdString());
}

void DbusAutomation::onTerminated(const QDBusMessage& m) {
    // The check likewise guarantees the one argument read below.
    if (m.signature() != "u") return;
    engine_.partnerTerminated(m.service().toStdString(), m.arguments()[0].toUInt());
}

void DbusAutomation::onNameOwnerChanged(const QString& name, const QString&,
                                        const QString& newOwner) {
    // Unique names start with ':', and an empty new owner means that connection has left the bus.
    if (name.startsWith(':') && newOwner.isEmpty()) engine_.partnerGone(name.toStdString());
}

} // namespace telvora::automation
