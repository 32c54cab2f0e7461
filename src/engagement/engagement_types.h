// Registers the daily engagement's component types.
#pragma once

void RegisterEngagementTypes();
