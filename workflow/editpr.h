// The report commands: originate, assign, postpone, investigate, resolve, verify or fail, close and modify.
#pragma once

#include <string>

void OriginateReport();
void AssignReport();
void PostponeReport();
void InvestigateReport();
void ResolveReport();
void VerifyOrFailReport(const std::string& statusName);
void CloseReport();
void ModifyReport();
