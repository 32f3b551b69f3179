/*
 * Turns exceptions that escape event handlers into log lines, messages and a count, and ends the
 * process when the count passes its limit. Each event goes through notify, which wraps the
 * delivery in a try block whose handlers call AppException; DecayErrorCount works against that by
 * lowering the shared count. The main window's state changes set the minimised flag on the same
 * path. Help routing stands apart: it keeps no state and only reads the contexts stored on
 * widgets.
 */
#include "mainwindow/AppEvents.h"

#include "library/EventLog.h"
#include "library/TempMessages.h"

#include <QEvent>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

int ErrorCount = 0;
bool ApplicationMinimised = false;

namespace {

// A function-local static is built on first use, so the setter works even when called during
// static initialisation.
std::function<void()>& ExcessiveEnd() {
    static std::function<void()> end;
    return end;
}

QString Demangle(const char* name) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the pointer must release it with free,
    // not delete. When it fails, the raw name is returned instead.
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                      &std::free);
    return QString::fromLatin1(status == 0 && plain ? plain.get() : name);
}

}  // namespace

void DecayErrorCount() {
    if (ErrorCount > 0)
        --ErrorCount;
}

void SetExcessiveErrorsEnd(std::function<void()> end) { ExcessiveEnd() = std::move(end); }

void AppException(const QObject* sender, const QString& class_name, const QString& message) {
    const QString source = sender ? sender->objectName() : QStringLiteral("Sender unknown");
    WriteEventLog(source + QStringLiteral(" : ") + class_name + QStringLiteral(" : ") + message);
    ++ErrorCount;
    // The count is raised first, so with a limit of 5 the fifth undecayed error still gets the
    // ordinary message and the sixth ends the run.
    if (ErrorCount > ExcessiveErrorCount) {
        ShowTempMessage(QStringLiteral("Excessive errors occurring - Velorand shutting down - Check Event Log."), 5, 0,
                        MsgAlign::Centre, ErrorMsg);
        WriteEventLog(QString(), false);
        QThread::msleep(5);
        if (ExcessiveEnd())
            ExcessiveEnd()();
        else
            std::_Exit(1);
        // An installed end function may return; leaving here keeps the ordinary message from
        // following the shutdown one.
        return;
    }
    ShowTempMessage(QStringLiteral("Error recorded - check Event Log"), 4, 0, MsgAlign::Centre, ErrorMsg);
}

QString ExceptionClassName(const std::exception& error) { return Demangle(typeid(error).name()); }

QString CurrentExceptionClassName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? Demangle(type->name()) : QStringLiteral("unknown exception");
}

VelorandApplication::VelorandApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DeliverReportingExceptions(QObject* receiver, const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& error) {
        AppException(receiver, ExceptionClassName(error), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        AppException(receiver, CurrentExceptionClassName(), QString());
    }
    return false;
}

bool VelorandApplication::notify(QObject* receiver, QEvent* event) {
    // Qt sends this event after the state has changed, so isMinimized already gives the new state.
    // Changes such as maximising also arrive here and simply clear the flag again.
    if (main_window_ && receiver == main_window_ && event->type() == QEvent::WindowStateChange) {
        if (main_window_->isMinimized())
            ApplicationEventsMinimize();
        else
            ApplicationEventsRestore();
    }
    return DeliverReportingExceptions(receiver, [&] { return QApplication::notify(receiver, event); });
}

void ApplicationEventsMinimize() { ApplicationMinimised = true; }
void ApplicationEventsRestore() { ApplicationMinimised = false; }

int HelpContextOf(const QWidget* widget) {
    if (!widget)
        return 0;
    bool ok = false;
    // A missing property is an invalid QVariant, for which toInt sets ok to false, so it counts as
    // no context.
    const int context = widget->property(HelpContextProperty).toInt(&ok);
    return ok ? context : 0;
}

void SetHelpContext(QWidget* widget, int context) { widget->setProperty(HelpContextProperty, context); }

HelpRouting ApplicationEventsHelp(bool main_window_active, int context, const QWidget* under_pointer) {
    HelpRouting routing;
    if (!main_window_active || context < 1000 || context > 4999 || context == MaintPanelHelpContext)
        return routing;
    if (!under_pointer)
        return routing;
    routing.suppress_request = true;
    // The walk starts at the widget itself. If nothing up the chain carries a context, the request
    // stays suppressed and context stays 0.
    for (const QWidget* widget = under_pointer; widget; widget = widget->parentWidget()) {
        const int found = HelpContextOf(widget);
        if (found != 0) {
            routing.context = found;
            break;
        }
    }
    return routing;
}
