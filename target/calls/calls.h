/* The call-chain program's shared declarations. */
#ifndef CALLS_H
#define CALLS_H

/* Functions whose frames the debugger is meant to see as written: never
 * inlined, cloned or turned into sibling calls by the optimiser. */
#define KEEP __attribute__((noipa))

struct parcel {
  short width;
  short height;
  int weight;
  int volume;
  char label[8];
};

/* Calls stop() with its own saved return address overwritten by a word
 * outside the program, then puts it back and returns normally. */
void smashed_frame(void (*stop)(void));

#endif
