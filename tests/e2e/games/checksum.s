| Test game: adds the words from 0x200 up to the ROM end address of the header (a last
| byte at an even address has no partner and is left out) and compares the sum with the
| header checksum: green screen when they match, red when not.
        .macro  GameTitle
        .ascii  "KESTRANE TEST CHECKSUM"
        .endm
        .include "boot.inc"

Draw:
        lea     0x200,%a0
        move.l  0x1A4,%d1
        moveq   #0,%d0
1:      cmpa.l  %d1,%a0
        bcc.s   2f
        add.w   (%a0)+,%d0
        bra.s   1b
2:      move.w  #0x00E0,%d2                 | green: passed
        cmp.w   0x18E,%d0
        beq.s   3f
        move.w  #0x000E,%d2                 | red: failed
3:      CramWrite 0
        move.w  %d2,(%a6)
        rts
