// The automation engine on the D-Bus session bus. The server answers method calls on
// /org/telvora/Automation (interface org.telvora.Automation), each checked against the
// caller's connection; the client side carries the macro's requests to other instances
// as asynchronous calls and hands their answers back to the engine, which matches them.
//
// Server methods: Initiate(app s, topic s) -> conversation u (0: refused);
// Execute(u, command s) -> b; Request(u, item s) -> (b, s); Poke(u, item s, data s) -> b;
// Advise(u, item s) -> b; Unadvise(u, item s) -> b; Terminate(u) -> b.
// One call for shells: Run(topic s, command s) -> b; Read(topic s, item s) -> s (an error
// when refused); Write(topic s, item s, data s) -> b. An empty topic is the System topic.
// Signals, sent only to the connection that owns the conversation:
// Advised(u, item s, value s) and Terminated(u).
#pragma once
#include "automation/engine.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <memory>

namespace telvora::automation {

class DbusAutomation : public QObject, public Transport {
    Q_OBJECT
public:
    explicit DbusAutomation(Engine& engine,
                            const QDBusConnection& connection = QDBusConnection::sessionBus());
    ~DbusAutomation() override;

    // Connected, with the object registered and the instance's own name held.
    bool onBus() const { return onBus_; }
    QString instanceName() const { return instanceName_; }
    QString uniqueName() const { return connection_.baseService(); }
    // Every conversation ends; waits at most boundMs for the answers to terminations.
    void finish(int boundMs);
    // A server call was served (the window may show changed state).
    std::function<void()> onServed;

    // Transport
    void initiate(std::uint64_t token, std::string_view app, std::string_view topic) override;
    void send(const Outgoing& request) override;
    void advised(const PartnerId& to, std::uint32_t conversation, std::string_view item,
                 std::string_view value) override;
    void terminated(const PartnerId& to, std::uint32_t conversation) override;

private Q_SLOTS:
    void onAdvised(const QDBusMessage& m);
    void onTerminated(const QDBusMessage& m);
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    class ServerObject;
    void initiateEach(std::uint64_t token, const QStringList& names, const QString& app,
                      const QString& topic);

    Engine& engine_;
    QDBusConnection connection_;
    std::unique_ptr<ServerObject> server_;
    QString instanceName_;
    bool onBus_ = false;
};

} // namespace telvora::automation
