#pragma once
// Everything the shell offers the other subsystems.
#include "shell/checks.h"
#include "shell/stru_azur_otkup_amb.h"
