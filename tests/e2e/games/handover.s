| Test game: records whether video, colour and vertical scroll memory were all 0 at its
| start (as at power-on), before it clears them: green when they were, red when not.
        .equ    RecordsVideoMemory, 1
        .macro  GameTitle
        .ascii  "KESTRANE TEST HAND-OVER"
        .endm
        .include "boot.inc"

Draw:
        move.w  #0x00E0,%d2                 | green: all clear
        move.b  GameRecord+8,%d0
        or.b    GameRecord+9,%d0
        or.b    GameRecord+10,%d0
        beq.s   1f
        move.w  #0x000E,%d2                 | red: something was left
1:      CramWrite 0
        move.w  %d2,(%a6)
        rts
