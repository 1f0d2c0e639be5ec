#pragma once

#include <QStringList>
#include <string>

namespace varnelo {

// The application: starts the program and runs the main dialog; there is no other main
// loop than the dialogs' own.
class CVRNApp {
 public:
  virtual ~CVRNApp() = default;

  // Runs the main dialog modally. Returns false: once it has closed the program ends.
  // With a start file, the main dialog loads it as soon as it is shown.
  bool InitInstance();

  // The file named on the command line; empty when none.
  std::string m_startFile;
  // Idle work between pumped events, called with 0, 1, 2, ... until it returns false.
  virtual bool OnIdle(long count);

  // Numbers are read and written with "." whatever the user's locale: the toolkit adopts
  // the system locale at start-up, so the numeric part is set back to C after it.
  static void UseCNumericLocale();
};

// The first argument after the program's name that is no option ("-..."), given the
// arguments the toolkit left; empty when there is none.
std::string StartFileFromArguments(const QStringList& arguments);

// The one application object.
CVRNApp& TheApp();

}  // namespace varnelo
