| Test game: four horizontal bands, red, green, blue and white, 56 lines each.
        .macro  GameTitle
        .ascii  "KESTRANE TEST BANDS"
        .endm
        .include "boot.inc"

Draw:
        | Tiles 1 to 4 filled with colours 1 to 4.
        move.l  #0x40200000,(%a5)           | VRAM 0x0020
        move.l  #0x11111111,%d0
        moveq   #4-1,%d2
2:      moveq   #8-1,%d1
1:      move.l  %d0,(%a6)
        dbra    %d1,1b
        addi.l  #0x11111111,%d0
        dbra    %d2,2b

        | Plane A: rows 0-6 tile 1, 7-13 tile 2, 14-20 tile 3, 21-27 tile 4.
        move.l  #0x40000003,(%a5)           | VRAM 0xC000
        moveq   #1,%d0
        moveq   #4-1,%d2
1:      move.w  #7*64-1,%d1
        bsr.w   Fill
        addq.w  #1,%d0
        dbra    %d2,1b

        CramWrite 1
        move.w  #0x000E,(%a6)               | red
        move.w  #0x00E0,(%a6)               | green
        move.w  #0x0E00,(%a6)               | blue
        move.w  #0x0EEE,(%a6)               | white
        rts
