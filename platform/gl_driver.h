// The GL driver stays loaded until the process ends, once a context has made the GL library load it.
#pragma once

// Marks every GL driver now loaded so that unloading it does nothing. The driver's one-time start-up
// keeps what it allocates in the driver's own data: unloading the driver when the last window or
// display goes would leave that with no owner (and start it up again for the next window).
void keep_gl_driver_loaded();
