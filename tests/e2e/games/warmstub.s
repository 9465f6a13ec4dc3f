| A stand-in intro for the cold-boot game's own test: it starts the game the way the
| intro does, but leaves controller port 1 set up as a game that ran before would, so
| the game must report a warm start. Laid out like the intro where Kestrane writes.
        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr
        move.b  #0x40,0xA10009
        movea.l (0).w,%sp
        movea.l VectorCopy(%pc),%a0
        jmp     (%a0)

        .org    320
VectorCopy:
        .long   0
        .org    928                         | the smallest payload Kestrane accepts
