// A Qt plugin that closes a program's first window as soon as that window is
// exposed on the screen. Loaded through the environment
// (QT_PLUGIN_PATH=<dir holding generic/>, QT_QPA_GENERIC_PLUGINS=firstshown),
// it lets the start-up benchmark and the program's smoke test time and end
// unmodified programs the same way: start, first window shown and painted,
// the window's ordinary close, exit.

#include <QEvent>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

namespace {

class CloseWhenShown : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(object);
            if (window && window->isTopLevel() && window->isExposed()) {
                done_ = true;
                // Queued: the window paints its first frame before it closes.
                CloseInEventLoop(window);
            }
        }
        return false;
    }

private:
    // Some platforms expose a window inside show(), before the program
    // enters its event loop; a close then would not end the loop, so wait
    // for it.
    static void CloseInEventLoop(QWindow* window) {
        QMetaObject::invokeMethod(
            window,
            [window] {
                if (QThread::currentThread()->loopLevel() == 0)
                    CloseInEventLoop(window);
                else
                    window->close();
            },
            Qt::QueuedConnection);
    }

    bool done_ = false;
};

}  // namespace

class FirstShownPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "first_shown.json")
public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare("firstshown", Qt::CaseInsensitive) != 0) return nullptr;
        auto* filter = new CloseWhenShown;
        QCoreApplication::instance()->installEventFilter(filter);
        return filter;
    }
};

#include "first_shown.moc"
