#pragma once
// Everything the shell offers the other subsystems.
#include "shell/checks.h"
#include "shell/lookups.h"
#include "shell/nalog.h"
#include "shell/otkupm1_child_form.h"
#include "shell/partner_report_window.h"
#include "shell/stru_azur_otkup_amb.h"
#include "shell/vat_book.h"
