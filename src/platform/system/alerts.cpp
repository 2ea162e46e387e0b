/*
 * Forwards message boxes and beeps to the installed hooks, doing nothing where a hook is unset;
 * null restores the defaults.
 */
#include "crvrendr/system.h"

namespace {

AlertHooks alertHooks;

}  // namespace

void SetAlertHooks(const AlertHooks* hooks) { alertHooks = hooks ? *hooks : AlertHooks{}; }

void MessageBox(HWND owner, const char* text, const char* caption) {
  if (alertHooks.messageBox) alertHooks.messageBox(alertHooks.data, owner, text, caption);
}

void MessageBeep() {
  if (alertHooks.beep) alertHooks.beep(alertHooks.data);
}
