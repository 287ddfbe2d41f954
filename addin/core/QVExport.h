// What the add-in's library shows to the code that links against it (a
// library of experts built on the add-in, the tests): the expert API and
// the entry.  Everything else is built hidden and stays inside.
#pragma once

#define QV_EXPORT __attribute__((visibility("default")))
