// Raises the process to the highest ordinary priority the system grants, so ordinary processes do not
// pre-empt the frame loop. Never a real-time class: a spinning real-time thread would starve the sound
// mixer's thread. A refusal is silent.
#pragma once

void raise_process_priority();
