// The report commands: originate, assign, postpone, investigate, resolve, verify or fail, close and modify.
// The routines below are entered from the menus; their work comes with the
// windows that do it.
#include "workflow/editpr.h"

void OriginateReport() {}

void AssignReport() {}

void PostponeReport() {}

void InvestigateReport() {}

void ResolveReport() {}

void VerifyOrFailReport(const std::string& /*statusName*/) {}

void CloseReport() {}

void ModifyReport() {}

