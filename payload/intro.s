| Kestrane intro: shows a 320x224 picture with a fade from black, then starts the game.
|
| Kestrane appends this program to a cartridge image and points the reset vector at its
| first byte, so it runs at whatever even address the image ended at. Everything it reads
| of itself is addressed relative to the PC, and the build links it at two bases and
| compares the results to prove it. It enables no interrupts (the vector table is the
| game's) and finds the vertical blank by polling the VDP status.
|
| The offsets below are read and written by Kestrane; .org pins each one, so the build
| fails if code grows into a field.

        .equ    VectorCopyOffset, 320
        .equ    RewindOffset, 691
        .equ    SpeedOffset, 698
        .equ    PaletteOffset, 864
        .equ    IntroMarkOffset, 928
        .equ    PictureOffset, 992
        .equ    PictureAreaSize, 36352      | 1136 tiles; the picture uses 1120
        .equ    PictureTiles, 1120

        .equ    RewindOn, 0xF1

        .equ    VdpData, 0xC00000
        .equ    VdpControl, 0xC00004
        .equ    VersionPort, 0xA10001
        .equ    Pad1Data, 0xA10003
        .equ    Pad1Control, 0xA10009
        .equ    Pad2Control, 0xA1000B
        .equ    ExtControl, 0xA1000D
        .equ    TmssPort, 0xA14000

        .equ    StatusVBlank, 3             | VDP status bit set during vertical blank
        .equ    BlankTile, PictureTiles     | a cleared tile just behind the picture
        .equ    DisplayOff, 0x8104          | register 1: mode 5, display off
        .equ    DisplayOn, 0x8144           | register 1: mode 5, display on
        .equ    HoldFramesNtsc, 300         | five seconds of auto-rewind
        .equ    HoldFramesPal, 250
        .equ    OwnStackTop, 0x00FFFF00     | the game has not run yet: its RAM is free

        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr
        movea.l #OwnStackTop,%sp

        | The controller port control registers as found: 0 after power-on, a game's
        | settings after the reset button. They are put back before the game starts,
        | since games tell a cold start from a warm one by them.
        move.b  Pad1Control,-(%sp)
        move.b  Pad2Control,-(%sp)
        move.b  ExtControl,-(%sp)

        | TMSS: consoles with the lock-out want 'SEGA' written before the VDP is used.
        move.b  VersionPort,%d0
        andi.b  #0x0F,%d0
        beq.s   1f
        move.l  #0x53454741,TmssPort
1:
        lea     VdpControl,%a5
        lea     VdpData,%a6
        move.w  (%a5),%d0                   | clears a half-written command

        lea     VdpRegisters(%pc),%a0
        moveq   #VdpRegisterCount-1,%d1
1:      move.w  (%a0)+,(%a5)
        dbra    %d1,1b

        | Colour memory all black: the display comes on before the fade starts.
        moveq   #0,%d0
        move.l  #0xC0000000,(%a5)
        moveq   #64/2-1,%d1
1:      move.l  %d0,(%a6)
        dbra    %d1,1b

        | Vertical scroll 0 for both planes.
        move.l  #0x40000010,(%a5)
        moveq   #80/4-1,%d1
1:      move.l  %d0,(%a6)
        dbra    %d1,1b

        | The whole video memory in one pass from address 0: the picture's tiles, a
        | cleared area (its first tile is the blank one), plane A at 0xC000, the unused
        | window at 0xD000, plane B at 0xE000, sprites and scroll table at 0xF000.
        move.l  #0x40000000,(%a5)
        lea     Picture(%pc),%a0
        move.w  #PictureTiles*8-1,%d1
1:      move.l  (%a0)+,(%a6)
        dbra    %d1,1b

        move.w  #(0xC000-PictureTiles*32)/4-1,%d1
1:      move.l  %d0,(%a6)
        dbra    %d1,1b

        | Plane A, 64x32 cells: tile n at column n mod 40, row n div 40.
        move.w  #BlankTile,%d3
        moveq   #0,%d2
        moveq   #28-1,%d4
2:      moveq   #40-1,%d5
1:      move.w  %d2,(%a6)
        addq.w  #1,%d2
        dbra    %d5,1b
        moveq   #64-40-1,%d5
1:      move.w  %d3,(%a6)
        dbra    %d5,1b
        dbra    %d4,2b
        move.w  #(32-28)*64-1,%d5
1:      move.w  %d3,(%a6)
        dbra    %d5,1b

        | The window (unused), then plane B all blank tiles, so that colour 0 of the
        | picture shows the backdrop, then an empty sprite list and the scroll table.
        move.w  #0x1000/4-1,%d1
1:      move.l  %d0,(%a6)
        dbra    %d1,1b
        move.w  #0x1000/2-1,%d1
1:      move.w  %d3,(%a6)
        dbra    %d1,1b
        move.w  #0x1000/4-1,%d1
1:      move.l  %d0,(%a6)
        dbra    %d1,1b

        move.b  #0x40,Pad1Control           | TH as an output, to read Start

        | Steps of 16 - speed / 16 frames: 16 for 0x00, 1 for 0xF0.
        moveq   #0,%d0
        move.b  Speed(%pc),%d0
        lsr.b   #4,%d0
        moveq   #16,%d1
        sub.w   %d0,%d1
        movea.w %d1,%a3                     | frames a fade step lasts

        move.w  #DisplayOn,(%a5)
        moveq   #0,%d7                      | black
        moveq   #7,%d0
        bsr.w   Fade
        bra.w   ShowFull

| ---------------------------------------------------------------------------------------
        .org    VectorCopyOffset
VectorCopy:
        .long   0                           | the game's reset vector, written by Kestrane

ShowFull:
        | Shown in full: wait for Start, or with auto-rewind at most five seconds, after
        | which the first fade step is one step's frames away.
        moveq   #0,%d6                      | no limit
        move.b  Rewind(%pc),%d0
        cmpi.b  #RewindOn,%d0
        bne.s   2f
        move.w  #HoldFramesNtsc,%d6
        btst    #6,VersionPort              | set on PAL consoles (50 frames a second)
        beq.s   1f
        move.w  #HoldFramesPal,%d6
1:      sub.w   %a3,%d6
2:      moveq   #0,%d4                      | Start counts once seen released
Hold:
        bsr.s   WaitFrame
        bsr.s   ReadStart
        tst.w   %d0
        bne.s   1f
        tst.w   %d4
        bne.s   Leave
        bra.s   2f
1:      moveq   #1,%d4
2:      tst.w   %d6
        beq.s   Hold
        subq.w  #1,%d6
        bne.s   Hold

Leave:
        moveq   #0,%d0                      | to black
        bsr.s   Fade
        move.w  #DisplayOff,(%a5)

        | Hand over as a reset would: controller ports as the intro found them,
        | interrupts masked, the game's own stack.
        move.b  (%sp)+,ExtControl
        move.b  (%sp)+,Pad2Control
        move.b  (%sp)+,Pad1Control
        move.w  #0x2700,%sr
        movea.l (0).w,%sp
        movea.l VectorCopy(%pc),%a0
        jmp     (%a0)

| Waits for the start of the next vertical blank. Only valid with the display on (the
| status reads as in blank while it is off). Uses %d0.
WaitFrame:
1:      move.w  (%a5),%d0
        btst    #StatusVBlank,%d0
        bne.s   1b
1:      move.w  (%a5),%d0
        btst    #StatusVBlank,%d0
        beq.s   1b
        rts

| Start on controller port 1 into %d0: 0 pressed, non-zero released. One TH cycle a
| frame keeps a 6-button pad in its 3-button answers.
ReadStart:
        lea     Pad1Data,%a1
        move.b  #0x40,(%a1)                 | TH high
        nop
        nop
        move.b  #0x00,(%a1)                 | TH low: Start and A in bits 5 and 4
        nop
        nop
        move.b  (%a1),%d0
        move.b  #0x40,(%a1)
        andi.w  #0x20,%d0
        rts

| Fades one step at a time from step %d7 to step %d0 (0 black, 7 the palette itself),
| each step after %a3 frames.
Fade:
        move.w  %d0,-(%sp)
1:      cmp.w   (%sp),%d7
        beq.s   3f
        move.w  %a3,%d6
2:      bsr.s   WaitFrame
        subq.w  #1,%d6
        bne.s   2b
        cmp.w   (%sp),%d7
        bhi.s   2f
        addq.w  #2,%d7
2:      subq.w  #1,%d7
        bsr.w   ShowFadeStep
        bra.s   1b
3:      addq.l  #2,%sp
        rts

| ---------------------------------------------------------------------------------------
        .org    RewindOffset
Rewind:
        .byte   0x01                        | 0xF1: end by itself after five seconds
        .org    SpeedOffset
Speed:
        .byte   0x10                        | 0x00 slowest to 0xF0 fastest
        .even

| Writes the palette (lines 0 and 1) at fade step %d7 (0 black to 7 full) into colour
| memory: each 3-bit component c shows as min(c, step). Keeps %d7 and %a3.
ShowFadeStep:
        movem.l %d6-%d7,-(%sp)
        lea     Palette(%pc),%a0
        move.l  #0xC0000000,(%a5)
        move.w  %d7,%d2
        add.w   %d2,%d2                     | the limit in a component's bits 3-1
        moveq   #32-1,%d1
1:      move.w  (%a0)+,%d0
        andi.w  #0x0EEE,%d0
        moveq   #0,%d3
        moveq   #0x0E,%d4                   | component mask, moved red, green, blue
        move.w  %d2,%d5                     | limit, moved along with it
        moveq   #3-1,%d6
2:      move.w  %d0,%d7
        and.w   %d4,%d7
        cmp.w   %d5,%d7
        bls.s   3f
        move.w  %d5,%d7
3:      or.w    %d7,%d3
        lsl.w   #4,%d4
        lsl.w   #4,%d5
        dbra    %d6,2b
        move.w  %d3,(%a6)
        dbra    %d1,1b
        movem.l (%sp)+,%d6-%d7
        rts

VdpRegisters:
        .word   0x8004                      | no H interrupt, H/V counter running
        .word   DisplayOff
        .word   0x8230                      | plane A at 0xC000
        .word   0x8334                      | window at 0xD000 (switched off below)
        .word   0x8407                      | plane B at 0xE000
        .word   0x8578                      | sprites at 0xF000
        .word   0x8600
        .word   0x8700                      | backdrop: line 0, colour 0
        .word   0x8800
        .word   0x8900
        .word   0x8AFF
        .word   0x8B00                      | whole-screen scrolling
        .word   0x8C81                      | 320 pixels wide, no interlace
        .word   0x8D3F                      | horizontal scroll table at 0xFC00
        .word   0x8E00
        .word   0x8F02                      | address step 2
        .word   0x9001                      | planes 64x32 cells
        .word   0x9100                      | no window
        .word   0x9200
        .equ    VdpRegisterCount, (.-VdpRegisters)/2

        .org    PaletteOffset
Palette:
        .incbin "default-palette.bin"       | line 0, then line 1

        .org    IntroMarkOffset
        .ascii  "KESTRANE-INTRO"
        .byte   1, 0                        | version 1.0

        .org    PictureOffset
Picture:
        .incbin "default-picture.bin"
        .org    PictureOffset+PictureAreaSize
