#pragma once
// Ids of velmo.exe's resources; the resource script reads this file too, hence macros.
#define VELMO_ICON_ID 128
