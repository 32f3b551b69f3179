#pragma once
// Application-wide events of the main program: unexpected exceptions (logged, shown,
// counted, and ending the process when they come too fast), context-help requests routed
// to the control under the pointer, and the minimised flag. User-interface thread only.
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class QObject;
class QWidget;

// Unexpected exceptions counted; the housekeeping tick lowers it by one a second.
extern int ErrorCount;
// Set while the application is minimised.
extern bool ApplicationMinimised;

// One second of decay: ErrorCount above 0 falls by one.
void DecayErrorCount();

// More errors than this, before the count has decayed, end the process.
inline constexpr int ExcessiveErrorCount = 5;

// What the excessive-errors end does once the message is shown and logged: by default the
// process ends at once with exit code 1, without any clean-up (nothing saved, the
// clean-shutdown flag stays false). Tests put their own in; an empty function restores it.
void SetExcessiveErrorsEnd(std::function<void()> end);

// One unexpected exception: the header log line "<sender's name> : <class> : <message>"
// ("Sender unknown : ..." without a sender), ErrorCount up by one; above
// ExcessiveErrorCount the message "Excessive errors occurring - Velorand shutting down -
// Check Event Log." (5 s, logged), a plain empty line and, after 5 ms, the excessive-errors
// end; otherwise "Error recorded - check Event Log" for 4 s.
void AppException(const QObject* sender, const QString& class_name, const QString& message);

// The class name of the exception being handled (inside a catch), demangled.
QString CurrentExceptionClassName();
QString ExceptionClassName(const std::exception& error);

// Runs deliver (one event's delivery); an exception escaping it goes to AppException with
// receiver as the sender, and the result is then false. Never throws.
bool DeliverReportingExceptions(QObject* receiver, const std::function<bool()>& deliver);

// A QApplication whose event delivery reports every exception that escapes a handler
// through AppException (the receiver counts as the sender) and goes on, and which keeps
// ApplicationMinimised in step with the main window.
class VelorandApplication : public QApplication {
public:
    VelorandApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The window whose minimising sets ApplicationMinimised (may be null).
    void SetMainWindow(QWidget* window) { main_window_ = window; }

private:
    QWidget* main_window_ = nullptr;
};

// ApplicationEventsMinimize / ApplicationEventsRestore.
void ApplicationEventsMinimize();
void ApplicationEventsRestore();

// The help context a control carries: its "HelpContext" property (an integer); 0 for none.
inline constexpr char HelpContextProperty[] = "HelpContext";
int HelpContextOf(const QWidget* widget);
void SetHelpContext(QWidget* widget, int context);

// The help context of the maintenance panel, never redirected.
inline constexpr int MaintPanelHelpContext = 1500;

// What to do with a context-help request.
struct HelpRouting {
    bool suppress_request = false;  // the incoming request is dropped
    int context = 0;                // a context to open instead; 0 for none
};

// ApplicationEventsHelp: while the main window is active, a request for a context of 1000
// to 4999 other than the maintenance panel's is redirected to the control under the
// pointer: the first control up its parent chain with a non-zero help context gives the
// context, and the request itself is dropped whenever there is a control under the pointer.
// Other requests pass unchanged (nothing suppressed, no context).
HelpRouting ApplicationEventsHelp(bool main_window_active, int context, const QWidget* under_pointer);
