| Kestrane intro: shows a 320x224 picture with a fade from black, then starts the game.
| Pictures of more colours show some tiles shadowed, and rewrite palette words between
| tile rows, from the more-colours part behind the picture area.
|
| Kestrane appends this program to a cartridge image and points the reset vector at its
| first byte, so it runs at whatever even address the image ended at. Everything it reads
| of itself is addressed relative to the PC, and the build links it at two bases and
| compares the results to prove it. It enables no interrupts (the vector table is the
| game's) and finds the vertical blank by polling the VDP status.
|
| The offsets Kestrane reads and writes come from its table of the intro block's layout
| (src/rom/intro/IntroLayout.h), written out by the build as intro-layout.inc: the vector
| copy, the two playback bytes, the palette area, the mark and version, the balance word
| (kept for Kestrane, behind the mark), the picture area (1136 tiles; the picture uses
| PictureTiles) and its extension of palette lines 1 to 3 (ExtensionLines: 48 colour words;
| ExtensionTileLines: 2 bits a tile, tile 4k in bits 7-6 of byte k). .org pins each one, so
| the build fails if code grows into a field.

        .include "intro-layout.inc"
        .equ    ExtensionMark, 0x4B504C34   | "KPL4", then the version byte 1 (2: more colours)
        .equ    MoreColoursMark, 0x4B4D4350 | "KMCP", then the version byte
        .equ    ShadowFlag, 0                | in the part's flags: some tiles shadowed
        .equ    RowsFlag, 1                  | in the part's flags: writes between rows

        .equ    RewindOn, 0xF1

        .equ    VdpData, 0xC00000
        .equ    VdpControl, 0xC00004
        .equ    HvCounter, 0xC00008         | its high byte is the V counter
        .equ    PsgPort, 0xC00011
        .equ    VersionPort, 0xA10001
        .equ    Pad1Data, 0xA10003          | port 2's data register follows at 0xA10005
        .equ    Pad1Control, 0xA10009
        .equ    Pad2Control, 0xA1000B
        .equ    ExtControl, 0xA1000D
        .equ    TmssPort, 0xA14000

        .equ    StatusDma, 1                | VDP status bit set while a DMA runs (or a fill waits)
        .equ    DmaWaitReads, 9000          | status reads of 28 cycles: about two frames
        .equ    StatusVBlank, 3             | VDP status bit set during vertical blank
        .equ    StatusHBlank, 2             | VDP status bit set during horizontal blank
        .equ    HBlankPolls, 64             | status reads of 28 cycles: about 4 lines
        .equ    BlankTile, PictureTiles     | a cleared tile just behind the picture
        .equ    DisplayOff, 0x8104          | register 1: mode 5, display off
        .equ    DisplayOn, 0x8144           | register 1: mode 5, display on
        .equ    HoldFramesNtsc, 300         | five seconds of auto-rewind
        .equ    HoldFramesPal, 250

        | Work RAM, used only while the intro shows, when the game has not run yet, and
        | cleared before the game starts. The reset button leaves work RAM as it was: the
        | mark tells a reset during the intro from one during the game (see _start). The
        | addresses are written sign-extended: a 16-bit absolute address reaches them.
        .equ    StepColours, 0xFFFFFA40     | rows: the 64 colour words of each fade step 0-7
        .equ    RowSave, 0xFFFFFE40         | rows: the frame's caller's 10 registers
        .equ    RowRamEnd, 0xFFFFFE68
        .equ    OwnStackTop, 0xFFFFFE80     | 0xFFFE80; the stack goes down to 0xFFFE74
        .equ    StackBottom, 0xFFFFFE74
        .equ    Colours, 0xFFFFFE80         | the 64 colour words the fade leads to
        .equ    ColourBuffer, 0xFFFFFF00    | the next fade step's 64 colour words
        .equ    RowFrameAt, 0xFFFFFF80      | 0, or with rows the address of RowFrame
        .equ    RowColoursAt, 0xFFFFFF84    | 0, or with rows the address of RowColours
        .equ    ShownStep, 0xFFFFFF88       | rows: the fade step colour memory shows
        .equ    UsedRamEnd, 0xFFFFFF8C
        .equ    ResetMark, 0xFFFFFFF0       | "KSTR" while the intro shows
        .equ    RecordMark, 0x4B535452

        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr

        | What kind of start this is. The reset button restarts the 68000 alone: work
        | RAM and the controller port control registers keep their values, and games
        | tell a cold start from a warm one by those registers (read here as bytes).
        | - The mark: the reset button during the intro. The ports hold the intro's own
        |   settings; at power-on they were 0, and 0 is what the game gets.
        | - No mark but a control register set: a game has run and set its ports up.
        |   On its warm path it expects its own screen and RAM: start it untouched.
        | - Neither: power-on (or a reset before the game set a port up).
        lea     (ResetMark).w,%a0
        cmpi.l  #RecordMark,(%a0)
        beq.s   ShowIntro
        lea     Pad1Control,%a1
        move.b  (%a1),%d0
        or.b    2(%a1),%d0
        or.b    4(%a1),%d0
        bne.w   StartGame
        move.l  #RecordMark,(%a0)

ShowIntro:
        lea     (OwnStackTop).w,%sp

        | TMSS: consoles with the lock-out want 'SEGA' written before the VDP is used.
        move.b  VersionPort,%d0
        andi.b  #0x0F,%d0
        beq.s   1f
        move.l  #0x53454741,TmssPort
1:
        lea     VdpControl,%a5
        lea     VdpData,%a6

        | The sound chip starts with all four channels at full volume: silence tone
        | channels 0 to 2 and the noise channel (0x9F, 0xBF, 0xDF, 0xFF). Its port lies
        | in the range TMSS locks. The Z80 and the FM chip are left to the game.
        moveq   #0x9F-0x100,%d0
SilenceSound:
        move.b  %d0,PsgPort-VdpData(%a6)
        addi.b  #0x20,%d0
        bcc.s   SilenceSound

        | A DMA started before the reset button runs on: wait for it before the first
        | VDP write. A fill armed by its command waits for its data word, and some VDPs
        | show it idle meanwhile, so the display goes off (a fill runs faster then) and
        | one black word follows whatever the wait saw, then a second wait. Both waits
        | are bounded. Reading the status also clears a half-written command. With no
        | fill armed the word lands where the last command pointed (nowhere after
        | power-on, its code being a read): every memory is written again below.
        moveq   #0,%d3
        bsr.w   WaitDma
        move.w  #DisplayOff,(%a5)
        move.w  %d3,(%a6)
        bsr.w   WaitDma
        lea     VdpRegisters(%pc),%a0
        moveq   #VdpRegisterCount-1,%d1
1:      move.w  (%a0)+,(%a5)
        dbra    %d1,1b

        | Colour memory black first: with the display off the screen shows colour 0,
        | whatever it held (after a reset during the intro, a colour of the picture).
        | The fade's colour tables and the rows' state cleared, then written like every
        | colour.
        moveq   #0,%d0
        lea     (Colours).w,%a1
        moveq   #(UsedRamEnd-Colours)/4-1,%d1
1:      move.l  %d0,(%a1)+
        dbra    %d1,1b
        bsr.w   WriteColours

        | Vertical scroll 0 for both planes.
        moveq   #0,%d0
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

        | The four-line extension behind the tiles (%a4, kept until the colours are
        | loaded): with its mark and version 1 or 2 each tile takes its palette line
        | from there (%d7 = 3), else line 0 (%d7 = 0). It lies beyond the reach of a
        | 16-bit PC displacement, which the assembler would let wrap round without a word.
        lea     Picture(%pc),%a4
        adda.l  #PictureTiles*32,%a4
        moveq   #0,%d7
        cmpi.l  #ExtensionMark,(%a4)
        bne.s   1f
        move.b  4(%a4),%d1
        subq.b  #1,%d1
        lsr.b   #1,%d1                      | 0 for versions 1 and 2
        bne.s   1f
        moveq   #3,%d7
1:      lea     ExtensionTileLines(%a4),%a2

        | Plane A, 64x32 cells: tile n at column n mod 40, row n div 40, its palette line
        | in bits 14-13 of the entry.
        move.w  #BlankTile,%d3
        moveq   #0,%d2
        moveq   #28-1,%d4
2:      moveq   #40-1,%d5
1:      moveq   #3,%d1
        and.w   %d2,%d1
        bne.s   3f
        move.b  (%a2)+,%d6                  | every fourth tile: the next four tiles' lines
3:      rol.b   #2,%d6                      | this tile's line in bits 1-0
        move.w  %d6,%d1
        and.w   %d7,%d1
        ror.w   #3,%d1                      | to bits 14-13
        or.w    %d2,%d1
        move.w  %d1,(%a6)
        addq.w  #1,%d2
        dbra    %d5,1b
        moveq   #64-40-1,%d5
1:      move.w  %d3,(%a6)
        dbra    %d5,1b
        dbra    %d4,2b
        move.w  #(32-28)*64-1,%d5
1:      move.w  %d3,(%a6)
        dbra    %d5,1b
        bra.s   SetUpEnd

| Waits for the start of the next vertical blank. Only valid with the display on (the
| status reads as in blank while it is off). With rows, RowFrame draws the frame and
| returns later in that blank. Uses %d0.
WaitFrame:
        move.l  (RowFrameAt).w,-(%sp)
        beq.s   2f
        rts                                 | to RowFrame, which returns to the caller
2:      addq.l  #4,%sp
1:      move.w  (%a5),%d0
        btst    #StatusVBlank,%d0
        bne.s   1b
1:      move.w  (%a5),%d0
        btst    #StatusVBlank,%d0
        beq.s   1b
        rts

| ---------------------------------------------------------------------------------------
        .org    VectorCopyOffset
VectorCopy:
        .long   0                           | the game's reset vector, written by Kestrane

SetUpEnd:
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

        | The colours the fade leads to: line 0 from the palette area, then lines 1 to 3
        | from the extension, or without it the palette area's second half as line 1
        | and lines 2 and 3 black (as cleared above).
        lea     (Colours).w,%a1
        lea     Palette(%pc),%a0
        moveq   #16/2-1,%d1
1:      move.l  (%a0)+,(%a1)+
        dbra    %d1,1b
        moveq   #16/2-1,%d1                 | %a0: the palette area's line 1
        tst.w   %d7
        beq.s   1f
        lea     ExtensionLines(%a4),%a0
        moveq   #48/2-1,%d1
1:      move.l  (%a0)+,(%a1)+
        dbra    %d1,1b
        jsr     MoreColoursSetUp-Extension(%a4)

        moveq   #0,%d7                      | black, the fade's start

        | Steps of 16 - speed / 16 frames: 16 for 0x00, 1 for 0xF0.
        moveq   #0,%d0
        move.b  Speed(%pc),%d0
        lsr.b   #4,%d0
        moveq   #16,%d1
        sub.w   %d0,%d1
        movea.w %d1,%a3                     | frames a fade step lasts

        move.w  #DisplayOn,(%a5)
        moveq   #7,%d0
        bsr.w   Fade

        | Start is read on the ports that answer as a pad (%a4 port 1, %a2 port 2; %d2
        | and %d3 0 for a pad, 0xFF for anything else, whose TH is an input again).
        lea     Pad1Data,%a4
        lea     2(%a4),%a2
        movea.l %a4,%a0
        bsr.w   TestPort
        move.b  %d0,%d2
        movea.l %a2,%a0
        bsr.w   TestPort
        move.b  %d0,%d3

        | Shown in full: wait for Start, or with auto-rewind (or with no pad to press
        | it) at most five seconds, after which the first fade step is one step's
        | frames away.
        moveq   #0,%d6                      | no limit
        and.b   %d2,%d0
        bne.s   3f
        move.b  Rewind(%pc),%d0
        cmpi.b  #RewindOn,%d0
        bne.s   2f
3:      move.w  #HoldFramesNtsc,%d6
        btst    #6,VersionPort              | set on PAL consoles (50 frames a second)
        beq.s   1f
        move.w  #HoldFramesPal,%d6
1:      sub.w   %a3,%d6
2:      moveq   #0,%d4                      | Start counts once seen released
Hold:
        bsr.w   WaitFrame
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
        bsr.w   Fade

        | Video memory cleared, as at power-on, by a fill with the display off (about 1.2
        | frames): 65535 bytes of the high byte of the black word (%d7) from address 0,
        | one step apart; the first word written covers the pair at 0. Colour memory is
        | black after the fade, the vertical scroll 0 since the set-up.
        move.l  #0x81148F01,(%a5)           | display off, DMA on; address step 1
        move.w  #0x8C81,(%a5)               | shadow off
        move.l  #0x93FF94FF,(%a5)           | length 65535
        move.w  #0x9780,(%a5)               | a fill
        move.l  #0x40000080,(%a5)           | VRAM from 0, DMA
        move.w  %d7,(%a6)
        bsr.w   WaitDma
        move.l  #0x81048F02,(%a5)           | DMA off; address step 2 again

        | Hand over as at power-on: the ports' control and data registers 0, the work
        | RAM the intro used cleared, the mark last (a reset before it finds the intro
        | again, one after it the ports as the game left them). Interrupts stay masked;
        | the game gets its own stack.
        moveq   #0,%d0
        move.b  %d0,Pad1Control-Pad1Data(%a4)
        move.b  %d0,Pad2Control-Pad1Data(%a4)
        move.b  %d0,ExtControl-Pad1Data(%a4)
        move.b  %d0,(%a4)
        move.b  %d0,2(%a4)
        lea     (UsedRamEnd).w,%a0
        moveq   #(UsedRamEnd-StackBottom)/4-1,%d1
1:      move.l  %d0,-(%a0)
        dbra    %d1,1b
        move.l  %d0,(ResetMark).w
StartGame:
        movea.l (0).w,%sp
        movea.l VectorCopy(%pc),%a0
        jmp     (%a0)

| Start into %d0: 0 pressed, non-zero released, on port 1 (%a4) or port 2 (%a2); a port
| whose mask (%d2 port 1, %d3 port 2) is 0xFF reads released. One TH cycle a frame keeps
| a 6-button pad in its 3-button answers. Uses %d1 and %d5.
ReadStart:
        moveq   #0x40,%d1
        move.b  %d1,(%a4)                   | TH high
        move.b  %d1,(%a2)
        nop
        nop
        moveq   #0,%d0
        move.b  %d0,(%a4)                   | TH low: Start and A in bits 5 and 4
        move.b  %d0,(%a2)
        nop
        nop
        move.b  (%a4),%d0
        or.b    %d2,%d0
        move.b  (%a2),%d5
        or.b    %d3,%d5
        and.b   %d5,%d0                     | pressed on either pad: 0
        move.b  %d1,(%a4)
        move.b  %d1,(%a2)
        andi.w  #0x20,%d0
        rts

| Fades one step at a time from step %d7 to step %d0 (0 black, 7 the palette itself),
| each step after %a3 frames. A step's colours are ready before its wait begins.
Fade:
        move.w  %d0,-(%sp)
1:      cmp.w   (%sp),%d7
        beq.s   3f
        bhi.s   2f
        addq.w  #2,%d7
2:      subq.w  #1,%d7
        bsr.w   ComputeStep
        move.w  %a3,%d6
2:      bsr.w   WaitFrame
        subq.w  #1,%d6
        bne.s   2b
        bsr.w   WriteColours
        bra.s   1b
3:      addq.l  #2,%sp
        rts

| Reads the VDP status until no DMA runs, at most DmaWaitReads times. Returns Z set
| when none runs. Uses %d0 and %d2.
WaitDma:
        move.w  #DmaWaitReads-1,%d2
1:      move.w  (%a5),%d0
        btst    #StatusDma,%d0
        dbeq    %d2,1b
        rts

| ---------------------------------------------------------------------------------------
        .org    RewindOffset
Rewind:
        .byte   0x01                        | 0xF1: end by itself after five seconds
        .org    SpeedOffset
Speed:
        .byte   0x10                        | 0x00 slowest to 0xF0 fastest
        .even

| The 64 colours at fade step %d7 (0 black to 7 full) into ColourBuffer: each 3-bit
| component c shows as min(c, step). Keeps %d7 and %a3.
ComputeStep:
        tst.l   (RowFrameAt).w
        bne.s   ColourWritesDone            | with rows the steps are ready (StepColours)
        move.w  %d7,-(%sp)
        lea     (Colours).w,%a0
        lea     (ColourBuffer).w,%a1
        move.w  %d7,%d2
        add.w   %d2,%d2                     | the limit in a component's bits 3-1
        moveq   #64-1,%d1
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
        move.w  %d3,(%a1)+
        dbra    %d1,1b
        move.w  (%sp)+,%d7
        rts

| Writes ColourBuffer's 64 colours into colour memory while the beam draws nothing.
| A real VDP shows every colour memory write as a dot of that colour where the beam
| is, in the borders too (with the display off as well); only the lines between the
| bottom and the top border are safe. At 224 lines an NTSC frame has 262 lines: the
| picture 0-223, the bottom border 224-231, nothing 232-250, the top border 251-261; a
| PAL frame has 313: the picture 0-223, the bottom border 224-255, nothing 256-274, the
| top border 275-312. The 8-bit V counter runs 0x00-0xEA, then jumps back to 0xE5 at
| line 235 (NTSC), or 0x00-0xFF, 0x00-0x02, then jumps to 0xCA at line 259 (PAL): each
| time 3 lines into the safe stretch, with 16 lines to go. The jump is the one change
| of the counter that is not a step of one, so it is found on either system with the
| display on or off. The 32 long writes then take about 1,000 cycles, about 2 lines
| of 488 cycles. Should the counter never jump, the wait gives up after 320 lines.
| With rows, RowColours writes the step's colours, in the blank WaitFrame ended in.
| Uses %d0-%d2 and %a0.
WriteColours:
        move.l  (RowColoursAt).w,-(%sp)
        beq.s   1f
        rts                                 | to RowColours
1:      addq.l  #4,%sp
        move.w  #320,%d2
        move.b  HvCounter-VdpControl(%a5),%d0
1:      move.b  %d0,%d1
        move.b  HvCounter-VdpControl(%a5),%d0
        sub.b   %d0,%d1                     | the last line less this one
        beq.s   1b                          | still the same line
        addq.b  #1,%d1
        bne.s   2f                          | not the next line: the jump
        dbra    %d2,1b
2:      lea     (ColourBuffer).w,%a0
        moveq   #64/2-1,%d1
ColourWrites:
        move.l  #0xC0000000,(%a5)
3:      move.l  (%a0)+,(%a6)
        dbra    %d1,3b
ColourWritesDone:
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
        .incbin "default-palette.bin"       | line 0, then line 1 (shown without the extension)

        .org    IntroMarkOffset
        .ascii  "KESTRANE-INTRO"
        .org    IntroVersionOffset
        .byte   2, 0                        | version 2.0
        .org    BalanceOffset
Balance:
        .word   0                           | reserved: Kestrane may set it

| Whether the port whose data register %a0 is answers as a pad: %d0 0 if so, else 0xFF
| with its control register back to 0 (TH an input again). With TH driven high a pad
| reads Right and Left in bits 3-2, never both pressed, where a light gun reads 0 (the
| Menacer's ID is 0x00, the Justifier's 0x01) and drives TH itself; with TH low a pad
| reads bits 3-2 as 0, where a mouse, a multitap or nothing does not. Uses %d1.
TestPort:
        moveq   #0x40,%d0
        move.b  %d0,(%a0)                   | TH high once driven
        move.b  %d0,Pad1Control-Pad1Data(%a0)
        nop
        moveq   #0x0C,%d1
        and.b   (%a0),%d1
        beq.s   1f
        moveq   #0,%d0
        move.b  %d0,(%a0)                   | TH low
        nop
        moveq   #0x0C,%d1
        and.b   (%a0),%d1
        beq.s   2f
1:      moveq   #-1,%d0
        clr.b   Pad1Control-Pad1Data(%a0)
2:      rts

        .org    PictureOffset
Picture:
        .incbin "default-picture.bin"
        .org    ExtensionOffset
Extension:                                  | all zero in the default picture: no mark
        .org    MoreColoursOffset
MoreColoursPart:                            | all zero in the default picture: no mark
        .org    MoreColoursOffset+640

| ---------------------------------------------------------------------------------------
| Pictures of more colours (the part's flags). Everything below is reached from the set-up
| through %a4 (the extension) and, with rows, through RowFrameAt and RowColoursAt.
|
| Shadow: with shadow/highlight on and plane B blank (priority 0), a plane A tile of
| priority 1 shows its line as it is, one of priority 0 at half brightness. The fade needs
| nothing more: the shadowed colours follow the lines.
|
| Rows: below each tile row the part names a line (1 to 3) that the row does not use and up
| to eight words for it, one written in the horizontal blank after each of the row's scan
| lines, so the next row finds the line changed and no pixel shows a half-written one. The
| blank is found by polling the status (about 28 cycles a read, inside the blank's 92); the
| write's address is set while the line is drawn, so only the data word waits for the blank.
| Each word is scaled to the fade step as it is written. Every frame starts from the lines
| at the top of the picture, written again with line 0 in the lines between the borders,
| where the fade's colours go too; START is read there as well.

| Called by the set-up (jsr through %a4, the extension) once the colours the fade leads to
| are in place, with the display off. With the extension's version 2 and the part's mark and
| version: shadowed tiles get plane A written again with each tile's priority and shadow
| mode on; rows get the colours of every fade step and the frame with rows. Keeps %a4-%a6.
MoreColoursSetUp:
        cmpi.b  #MoreColoursExtension,4(%a4)
        bne.w   9f
        lea     MoreColoursPart(%pc),%a0
        cmpi.l  #MoreColoursMark,(%a0)
        bne.w   9f
        cmpi.b  #MoreColoursVersion,4(%a0)
        bne.w   9f
        btst    #ShadowFlag,MoreColoursFlags(%a0)
        beq.s   6f

        | Plane A again, as the set-up wrote it, each tile with its priority in bit 15:
        | the priority bits are one a tile, tile 8k+j in bit 7-j of byte k.
        move.l  #0x40000003,(%a5)           | VRAM 0xC000, plane A
        lea     ExtensionTileLines(%a4),%a2
        lea     MoreColoursPriorities(%a0),%a3
        move.w  #BlankTile,%d3
        moveq   #0,%d2
        moveq   #28-1,%d4
2:      moveq   #40-1,%d5
1:      moveq   #3,%d1
        and.w   %d2,%d1
        bne.s   3f
        move.b  (%a2)+,%d6                  | every fourth tile: the next four tiles' lines
3:      rol.b   #2,%d6
        moveq   #7,%d1
        and.w   %d2,%d1
        bne.s   4f
        move.b  (%a3)+,%d0                  | every eighth tile: the next eight priorities
4:      moveq   #3,%d1
        and.w   %d6,%d1                     | the tile's line
        add.b   %d0,%d0
        bcc.s   5f
        addq.w  #4,%d1                      | priority 1: shown as it is
5:      ror.w   #3,%d1                      | to bits 15-13
        or.w    %d2,%d1
        move.w  %d1,(%a6)
        addq.w  #1,%d2
        dbra    %d5,1b
        moveq   #64-40-1,%d5
1:      move.w  %d3,(%a6)
        dbra    %d5,1b
        dbra    %d4,2b
        move.w  #0x8C89,(%a5)               | 320 pixels wide, shadow/highlight on

6:      btst    #RowsFlag,MoreColoursFlags(%a0)
        beq.s   9f

        | The 64 colours at each fade step s (0 black to 7 full): each 3-bit component c
        | shows as min(c, s), as ComputeStep makes them.
        lea     (StepColours).w,%a3
        moveq   #0,%d3
1:      bsr.w   StepLimits
        lea     (Colours).w,%a0
        moveq   #64-1,%d4
2:      move.w  (%a0)+,%d0
        bsr.w   ScaleWord
        move.w  %d0,(%a3)+
        dbra    %d4,2b
        addq.w  #1,%d3
        cmpi.w  #8,%d3
        bne.s   1b
        lea     RowFrame(%pc),%a0
        move.l  %a0,(RowFrameAt).w
        lea     RowColours(%pc),%a0
        move.l  %a0,(RowColoursAt).w
9:      rts

| The limits of fade step %d3 for ScaleWord: red in %d6, green in %a1, blue in %a2.
| Uses %d1.
StepLimits:
        move.w  %d3,%d6
        add.w   %d6,%d6                     | in a component's bits 3-1
        move.w  %d6,%d1
        lsl.w   #4,%d1
        movea.w %d1,%a1
        lsl.w   #4,%d1
        movea.w %d1,%a2
        rts

| The colour word %d0 at the fade step whose limits StepLimits gave, into %d0 (bits 15-12
| and the odd bits dropped). Uses %d1 and %d2.
ScaleWord:
        move.w  %d0,%d1
        andi.w  #0x000E,%d1
        cmp.w   %d6,%d1
        bls.s   1f
        move.w  %d6,%d1
1:      move.w  %d0,%d2
        andi.w  #0x00E0,%d2
        cmp.w   %a1,%d2
        bls.s   1f
        move.w  %a1,%d2
1:      or.w    %d1,%d2
        andi.w  #0x0E00,%d0
        cmp.w   %a2,%d0
        bls.s   1f
        move.w  %a2,%d0
1:      or.w    %d2,%d0
        rts

| WaitFrame with rows: draws one frame, writing the rows' words in the blanks, and returns
| in the next vertical blank once line 0 and the lines at the top are written again, in
| the lines between the borders (as WriteColours finds them). A frame that had begun when
| it was called (the display just on) gets no writes. Keeps every register but %d0.
RowFrame:
        movem.l %d1-%d7/%a0-%a2,(RowSave).w
        move.w  (%a5),%d0
        btst    #StatusVBlank,%d0
        beq.w   8f                          | inside a frame already
1:      move.w  (%a5),%d0
        btst    #StatusVBlank,%d0
        bne.s   1b                          | line 0 begins
        move.w  (ShownStep).w,%d3
        bsr.s   StepLimits
        lea     MoreColoursPart+MoreColoursRows(%pc),%a0
        moveq   #HBlankPolls,%d7
1:      move.w  (%a5),%d1
        btst    #StatusHBlank,%d1
        dbeq    %d7,1b                      | line 0 is drawn
        moveq   #27-1,%d3
Row:
        moveq   #0,%d5
        move.b  (%a0),%d5                   | the line written below this row
        addq.l  #2,%a0
        lsl.w   #5,%d5
        ori.w   #0xC000,%d5                 | a colour memory write at its first word
        moveq   #8-1,%d4
RowWord:
        move.w  (%a0)+,%d0
        beq.s   5f                          | nothing in this blank
        move.w  %d0,%d7
        rol.w   #5,%d7
        andi.w  #0x001E,%d7                 | the entry's address in the line
        or.w    %d5,%d7
        swap    %d7
        clr.w   %d7
        move.l  %d7,(%a5)                   | the address, while the line is drawn
        bsr.w   ScaleWord
        moveq   #HBlankPolls,%d7
1:      move.w  (%a5),%d1
        btst    #StatusHBlank,%d1
        dbne    %d7,1b
        move.w  %d0,(%a6)                   | the word, in the blank
        bra.s   6f
5:      moveq   #HBlankPolls,%d7
1:      move.w  (%a5),%d1
        btst    #StatusHBlank,%d1
        dbne    %d7,1b
6:      moveq   #HBlankPolls,%d7
1:      move.w  (%a5),%d1
        btst    #StatusHBlank,%d1
        dbeq    %d7,1b                      | the next line is drawn
        dbra    %d4,RowWord
        dbra    %d3,Row

8:      move.w  (%a5),%d0
        btst    #StatusVBlank,%d0
        beq.s   8b

        | The lines between the borders (see WriteColours), then the fade step's colours.
        move.w  #320,%d2
        move.b  HvCounter-VdpControl(%a5),%d0
1:      move.b  %d0,%d1
        move.b  HvCounter-VdpControl(%a5),%d0
        sub.b   %d0,%d1
        beq.s   1b
        addq.b  #1,%d1
        bne.s   2f
        dbra    %d2,1b
2:      move.w  (ShownStep).w,%d7
        bsr.s   StepColoursOut
        movem.l (RowSave).w,%d1-%d7/%a0-%a2
        rts

| WriteColours with rows: colour memory gets fade step %d7's 64 colours, the step the
| rows' words follow from now on. At step 0, the fade's end, the rows' memory is cleared
| for the game. Uses %d0, %d1 and %a0.
RowColours:
        move.w  %d7,(ShownStep).w
        bsr.s   StepColoursOut
        tst.w   %d7
        bne.s   2f
        moveq   #0,%d0
        lea     (RowRamEnd).w,%a0
        move.w  #(RowRamEnd-StepColours)/4-1,%d1
1:      move.l  %d0,-(%a0)
        dbra    %d1,1b
2:      rts

| Fade step %d7's 64 colours into colour memory. Uses %d0, %d1 and %a0.
StepColoursOut:
        move.w  %d7,%d0
        lsl.w   #7,%d0
        lea     (StepColours).w,%a0
        adda.w  %d0,%a0
        move.l  #0xC0000000,(%a5)
        moveq   #64/2-1,%d1
1:      move.l  (%a0)+,(%a6)
        dbra    %d1,1b
        rts
        .org    MoreColoursBlockLength
