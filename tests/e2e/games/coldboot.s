| Test game: tells a cold start (the three controller port control registers 0, as after
| power-on) from a warm one (a register as a game left it): blue screen cold, magenta warm.
        .macro  GameTitle
        .ascii  "KESTRANE TEST COLD BOOT"
        .endm
        .include "boot.inc"

Draw:
        move.w  #0x0E00,%d2                 | blue: cold
        tst.b   %d7
        beq.s   1f
        move.w  #0x0E0E,%d2                 | magenta: warm
1:      CramWrite 0
        move.w  %d2,(%a6)
        rts
