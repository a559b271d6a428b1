<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>CommandLine</name>
    <message>
        <source>Visual inspection: finds a registered pattern in pictures at any position and rotation and judges each picture OK or NG.</source>
        <translation>外観検査: 登録したパターンを画像の中から位置と回転を問わず探し、画像ごとに OK か NG かを判定します。</translation>
    </message>
    <message>
        <source>Picture files to load, one after another, as if each were chosen with the load button.</source>
        <translation>読み込む画像ファイル。「画像読込」で選んだときと同じように、順に読み込みます。</translation>
    </message>
    <message>
        <source>[PICTURE...]</source>
        <translation>[画像ファイル...]</translation>
    </message>
</context>
<context>
    <name>ErrorMessages</name>
    <message>
        <source>the file is a symbolic link to something that does not exist</source>
        <translation>ファイルは存在しないものを指すシンボリックリンクです。</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>ファイルが存在しません。</translation>
    </message>
    <message>
        <source>the path is a symbolic link loop (too many levels of symbolic links)</source>
        <translation>パスがシンボリックリンクのループになっています（シンボリックリンクの段数が多すぎます）。</translation>
    </message>
    <message>
        <source>permission denied: a folder on the path cannot be searched</source>
        <translation>アクセスが拒否されました: パスの途中のフォルダーを検索する権限がありません。</translation>
    </message>
    <message>
        <source>a part of the path that should be a folder is not one</source>
        <translation>パスの途中でフォルダーであるべき部分がフォルダーではありません。</translation>
    </message>
    <message>
        <source>the file name is too long</source>
        <translation>ファイル名が長すぎます。</translation>
    </message>
    <message>
        <source>the file cannot be reached: %1</source>
        <translation>ファイルにたどり着けません: %1</translation>
    </message>
    <message>
        <source>it is %1, not a regular file</source>
        <translation>%1であり、通常のファイルではありません。</translation>
    </message>
    <message>
        <source>the file is empty (0 bytes)</source>
        <translation>ファイルが空です（0 バイト）。</translation>
    </message>
    <message>
        <source>the file has %1 bytes, more than the limit of %2 bytes for a picture file</source>
        <translation>ファイルが %1 バイトあり、画像ファイルの上限 %2 バイトを超えています。</translation>
    </message>
    <message>
        <source>permission denied: the file cannot be opened for reading</source>
        <translation>アクセスが拒否されました: ファイルを読み取り用に開く権限がありません。</translation>
    </message>
    <message>
        <source>the file cannot be opened for reading: %1</source>
        <translation>ファイルを読み取り用に開けません: %1</translation>
    </message>
    <message>
        <source>the file could not be read: %1</source>
        <translation>ファイルを読み取れませんでした: %1</translation>
    </message>
    <message>
        <source>the file became shorter while it was read</source>
        <translation>読み取りの途中でファイルが短くなりました。</translation>
    </message>
    <message>
        <source>the file cannot be examined: %1</source>
        <translation>ファイルの情報を調べられません: %1</translation>
    </message>
    <message>
        <source>the file cannot be opened for reading</source>
        <translation>ファイルを読み取り用に開けません。</translation>
    </message>
    <message>
        <source>the file is not a picture in a format that can be read</source>
        <translation>読み込める形式の画像ファイルではありません。</translation>
    </message>
    <message>
        <source>the picture data is damaged or of a kind that cannot be read</source>
        <translation>画像データが壊れているか、読み込めない種類のデータです。</translation>
    </message>
    <message>
        <source>the picture could not be read</source>
        <translation>画像を読み込めませんでした。</translation>
    </message>
    <message>
        <source>the picture is %1 x %2 pixels, more than the reader&apos;s memory limit of %3 MB allows</source>
        <translation>画像が %1 x %2 ピクセルあり、読み込みに使えるメモリーの上限 %3 MB を超えます。</translation>
    </message>
    <message>
        <source>the picture has no pixels: its header gives %1 x %2 pixels</source>
        <translation>画像に画素がありません: ヘッダーの大きさは %1 x %2 ピクセルです。</translation>
    </message>
    <message>
        <source>the picture data is damaged or cut short: %1</source>
        <translation>画像データが壊れているか、途中で切れています: %1</translation>
    </message>
    <message>
        <source>the picture could not be converted to 24 bits per pixel</source>
        <translation>画像を 1 画素 24 ビットに変換できませんでした。</translation>
    </message>
    <message>
        <source>the file is a bitmap without its %1-byte file header; counted with that header, %2</source>
        <translation>%1 バイトのファイルヘッダーがないビットマップです。そのヘッダーを含めて数えると: %2</translation>
    </message>
    <message>
        <source>bitmap of %1 x %2 pixels is too large</source>
        <translation>%1 x %2 ピクセルのビットマップは大きすぎます。</translation>
    </message>
    <message>
        <source>bitmap size must not be negative</source>
        <translation>ビットマップの大きさが負の値です。</translation>
    </message>
    <message>
        <source>the GIF file is cut short: it ends before its trailer</source>
        <translation>GIF ファイルが途中で切れています: 終端の前で終わっています。</translation>
    </message>
    <message>
        <source>the GIF data is damaged: byte %1 starts a block of unknown type %2</source>
        <translation>GIF データが壊れています: %1 バイト目から未知の種類 %2 のブロックが始まっています。</translation>
    </message>
    <message>
        <source>the XBM file is cut short: its data does not end with a closing brace</source>
        <translation>XBM ファイルが途中で切れています: データが閉じ波かっこ（}）で終わっていません。</translation>
    </message>
    <message>
        <source>the file does not start with a bitmap file header</source>
        <translation>ファイルがビットマップのファイルヘッダーで始まっていません。</translation>
    </message>
    <message>
        <source>the header gives %1 colour planes where a bitmap has 1</source>
        <translation>ヘッダーのカラープレーン数が %1 です（ビットマップでは 1）。</translation>
    </message>
    <message>
        <source>bit count %1 is not valid</source>
        <translation>ビット数 %1 は正しくありません。</translation>
    </message>
    <message>
        <source>width %1 is not a positive number of pixels</source>
        <translation>幅 %1 が正のピクセル数ではありません。</translation>
    </message>
    <message>
        <source>height 0 leaves the picture without rows</source>
        <translation>高さが 0 で、画像に行がありません。</translation>
    </message>
    <message>
        <source>compression method %1 is not supported</source>
        <translation>圧縮方式 %1 には対応していません。</translation>
    </message>
    <message>
        <source>%1 compression cannot hold %2-bit pixels</source>
        <translation>%1 圧縮では 1 画素 %2 ビットの画像を表せません。</translation>
    </message>
    <message>
        <source>top-down bitmaps cannot be RLE-compressed</source>
        <translation>上から下の順に行が並ぶビットマップは RLE 圧縮できません。</translation>
    </message>
    <message>
        <source>the %1 density of %2 pixels per metre is not plausible</source>
        <translation>%1の解像度 %2 ピクセル/メートルはありえない値です。</translation>
    </message>
    <message>
        <source>a palette of %1 colours is too large for %2-bit pixels</source>
        <translation>%1 色のパレットは 1 画素 %2 ビットには大きすぎます。</translation>
    </message>
    <message>
        <source>the %1 bit mask is empty</source>
        <translation>%1のビットマスクが空です。</translation>
    </message>
    <message>
        <source>the %1 bit mask %2 is not one run of bits</source>
        <translation>%1のビットマスク %2 のビットが連続していません。</translation>
    </message>
    <message>
        <source>the %1 bit mask %2 does not fit in %3-bit pixels</source>
        <translation>%1のビットマスク %2 が 1 画素 %3 ビットに収まりません。</translation>
    </message>
    <message>
        <source>the %1 and %2 bit masks overlap</source>
        <translation>%1と%2のビットマスクが重なっています。</translation>
    </message>
    <message>
        <source>info header size %1 is not valid</source>
        <translation>情報ヘッダーのサイズ %1 は正しくありません。</translation>
    </message>
    <message>
        <source>the headers and palette take %1 bytes but the pixel data starts at byte %2</source>
        <translation>ヘッダーとパレットが %1 バイトを占めるのに、画素データが %2 バイト目から始まっています。</translation>
    </message>
    <message>
        <source>the pixel data starts at byte %1 but the file has only %2 bytes</source>
        <translation>画素データが %1 バイト目から始まるのに、ファイルは %2 バイトしかありません。</translation>
    </message>
    <message>
        <source>the file is truncated: its picture needs %1 bytes but the file has only %2</source>
        <translation>ファイルが途中で切れています: 画像には %1 バイト必要ですが、ファイルは %2 バイトしかありません。</translation>
    </message>
    <message>
        <source>the header gives %1 bytes of pixel data but only %2 follow its start</source>
        <translation>ヘッダーでは画素データが %1 バイトですが、その開始位置から後ろには %2 バイトしかありません。</translation>
    </message>
    <message>
        <source>the file header gives a file size of %1 bytes but the file has only %2</source>
        <translation>ファイルヘッダーのファイルサイズは %1 バイトですが、ファイルは %2 バイトしかありません。</translation>
    </message>
    <message>
        <source>the file ends inside its headers: they take %1 bytes but the file has only %2</source>
        <translation>ファイルがヘッダーの途中で終わっています: ヘッダーは %1 バイトですが、ファイルは %2 バイトしかありません。</translation>
    </message>
    <message>
        <source>the RLE data ends before its end-of-bitmap code</source>
        <translation>RLE データがビットマップ終了コードの前で終わっています。</translation>
    </message>
    <message>
        <source>the RLE data continues past the last row</source>
        <translation>RLE データが最後の行を越えて続いています。</translation>
    </message>
    <message>
        <source>the RLE data runs past the end of a row: %1 pixels from row %2, column %3</source>
        <translation>RLE データが行の終わりを越えています: 行 %2、列 %3 から %1 ピクセル。</translation>
    </message>
    <message>
        <source>an RLE delta of %1 rows moves past the last row</source>
        <translation>%1 行分の RLE 移動が最後の行を越えています。</translation>
    </message>
    <message>
        <source>an RLE delta of %1 pixels moves past the end of a row from row %2, column %3</source>
        <translation>行 %2、列 %3 からの %1 ピクセル分の RLE 移動が行の終わりを越えています。</translation>
    </message>
    <message>
        <source>an RLE delta of %1 pixels moves past the end of a row from past the last row</source>
        <translation>最後の行より後ろからの %1 ピクセル分の RLE 移動が行の終わりを越えています。</translation>
    </message>
    <message>
        <source>palette index %1 at pixel (%2, %3) is out of range for a %4-colour palette</source>
        <translation>画素 (%2, %3) のパレット番号 %1 が %4 色のパレットの範囲外です。</translation>
    </message>
    <message>
        <source>the pixel data is shorter than its rows need</source>
        <translation>画素データが全行に必要な長さより短くなっています。</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>the picture has no pixels</source>
        <translation>画像に画素がありません。</translation>
    </message>
    <message>
        <source>registration: %1</source>
        <translation>枠位置登録でエラーが発生しました。
詳細（英語）: %1</translation>
    </message>
    <message>
        <source>inspection: %1</source>
        <translation>検査でエラーが発生しました。
詳細（英語）: %1</translation>
    </message>
    <message>
        <source>a folder (directory)</source>
        <translation>フォルダー（ディレクトリ）</translation>
    </message>
    <message>
        <source>a named pipe (FIFO)</source>
        <translation>名前付きパイプ（FIFO）</translation>
    </message>
    <message>
        <source>a character device</source>
        <translation>キャラクターデバイス</translation>
    </message>
    <message>
        <source>a block device</source>
        <translation>ブロックデバイス</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ソケット</translation>
    </message>
    <message>
        <source>a special file</source>
        <translation>特殊ファイル</translation>
    </message>
    <message>
        <source>bit-field</source>
        <translation>ビットフィールド</translation>
    </message>
    <message>
        <source>horizontal</source>
        <translation>横方向</translation>
    </message>
    <message>
        <source>vertical</source>
        <translation>縦方向</translation>
    </message>
    <message>
        <source>red</source>
        <translation>赤</translation>
    </message>
    <message>
        <source>green</source>
        <translation>緑</translation>
    </message>
    <message>
        <source>blue</source>
        <translation>青</translation>
    </message>
    <message>
        <source>alpha</source>
        <translation>アルファ</translation>
    </message>
    <message>
        <source>The picture file %1 cannot be read.
%2</source>
        <translation>画像ファイル「%1」を読み込めません。
%2</translation>
    </message>
    <message>
        <source>The picture file %1 cannot be read.
The reason, in English: %2</source>
        <translation>画像ファイル「%1」を読み込めません。
理由（英語）: %2</translation>
    </message>
    <message>
        <source>An error occurred.
The message, in English: %1</source>
        <translation>エラーが発生しました。
メッセージ（英語）: %1</translation>
    </message>
    <message>
        <source>This inspection frame cannot be registered.</source>
        <translation>この検査枠は登録できません。</translation>
    </message>
    <message>
        <source>The frame is too near the edge of the reference window for the search to reach it. Move the reference window so that the pattern lies farther inside, or draw the frame farther inside.</source>
        <translation>検査枠が基準枠の端に近すぎて、検索が届きません。模様が基準枠の内側に来るように基準枠を動かすか、検査枠をもっと内側に描き直してください。</translation>
    </message>
    <message>
        <source>The pattern in the frame has too little texture to be found again. Draw the frame around a part with clear detail.</source>
        <translation>検査枠の中の模様が少なすぎて、同じ場所を見つけ直せません。模様のはっきりした部分に検査枠を描き直してください。</translation>
    </message>
    <message>
        <source>The pattern in the frame repeats elsewhere in the reference window, so it cannot be told apart. Draw the frame around a part that appears only once.</source>
        <translation>検査枠の模様が基準枠の中のほかの場所にもあり、見分けがつきません。基準枠の中に一つしかない模様に検査枠を描き直してください。</translation>
    </message>
    <message>
        <source>the GIF file has no image: its trailer comes first</source>
        <translation>GIF ファイルに画像がありません: 最初にトレーラーがあります。</translation>
    </message>
    <message>
        <source>the GIF file is cut short: it ends inside its block at byte %1</source>
        <translation>GIF ファイルが途中で切れています: バイト %1 のブロックの中で終わっています。</translation>
    </message>
    <message>
        <source>the GIF data is damaged: after %1 pixels an LZW code names no table entry</source>
        <translation>GIF のデータが壊れています: %1 画素の後の LZW コードが表にない項目を指しています。</translation>
    </message>
    <message>
        <source>the GIF file is cut short: it ends inside its header</source>
        <translation>GIF ファイルが途中で切れています: ヘッダーの中で終わっています。</translation>
    </message>
    <message>
        <source>the GIF data is damaged: an LZW code size of %1 bits</source>
        <translation>GIF のデータが壊れています: LZW コードの大きさが %1 ビットです。</translation>
    </message>
    <message>
        <source>the GIF data end before the picture is full: they give %1 of the %2 x %3 pixels</source>
        <translation>GIF のデータが画像の途中で終わっています: %2 x %3 画素のうち %1 画素分しかありません。</translation>
    </message>
    <message>
        <source>the XBM data end before the picture is full: they give %1 of the %2 bytes a %3 x %4 picture needs</source>
        <translation>XBM のデータが画像の途中で終わっています: %3 x %4 の画像に要る %2 バイトのうち %1 バイトしかありません。</translation>
    </message>
    <message>
        <source>the PNG file is cut short: it ends before its IEND chunk</source>
        <translation>PNG ファイルが途中で切れています: IEND チャンクの前で終わっています。</translation>
    </message>
    <message>
        <source>the PNG data is damaged or cut short: its %1 chunk at byte %2 claims %3 bytes of data but only %4 follow</source>
        <translation>PNG のデータが壊れているか途中で切れています: バイト %2 の %1 チャンクは %3 バイトのデータがあるとしていますが、続くのは %4 バイトだけです。</translation>
    </message>
    <message>
        <source>the PNG data is damaged: it does not start with its %1-byte IHDR chunk</source>
        <translation>PNG のデータが壊れています: %1 バイトの IHDR チャンクで始まっていません。</translation>
    </message>
    <message>
        <source>the picture is %1 x %2 pixels, more than the memory limit of %3 MB for reading one picture allows (%4 pixels)</source>
        <translation>画像が %1 x %2 ピクセルあり、画像 1 枚の読み込みに使えるメモリーの上限 %3 MB（%4 ピクセル）を超えます。</translation>
    </message>
    <message>
        <source>the picture is %1 x %2 pixels, the reference %3 x %4</source>
        <translation>画像が %1 x %2 ピクセルで、基準の画像 %3 x %4 ピクセルと大きさが違います。</translation>
    </message>
    <message>
        <source>the picture data is damaged: %1</source>
        <translation>画像データが壊れています: %1</translation>
    </message>
    <message>
        <source>--watch: %1 is not a folder</source>
        <translation>フォルダー「%1」がありません（フォルダーではありません）。</translation>
    </message>
    <message>
        <source>--watch: cannot watch %1: %2</source>
        <translation>フォルダー「%1」を監視できません。
理由（英語）: %2</translation>
    </message>
    <message>
        <source>the watched folder %1 is gone</source>
        <translation>監視していたフォルダー「%1」がなくなりました。ラインを止めました。</translation>
    </message>
    <message>
        <source>cannot wait for pictures in %1: %2</source>
        <translation>フォルダー「%1」の画像を待てなくなりました。
理由（英語）: %2</translation>
    </message>
    <message>
        <source>the recipe is not whole JSON (%1)</source>
        <translation>レシピが完全な JSON ではありません（%1）。</translation>
    </message>
    <message>
        <source>this is not a Kensa recipe (it has no &quot;kensa_recipe&quot; format version)</source>
        <translation>Kensa のレシピではありません（形式の版 &quot;kensa_recipe&quot; がありません）。</translation>
    </message>
    <message>
        <source>the format version &quot;kensa_recipe&quot; is not a whole number from 1</source>
        <translation>形式の版 &quot;kensa_recipe&quot; が 1 以上の整数ではありません。</translation>
    </message>
    <message>
        <source>the recipe is of format version %1, newer than this Kensa reads (%2)</source>
        <translation>レシピの形式の版 %1 は、この Kensa が読める版（%2）より新しいものです。</translation>
    </message>
    <message>
        <source>%1 is not a JSON object</source>
        <translation>%1が JSON のオブジェクトではありません。</translation>
    </message>
    <message>
        <source>%1 has no &quot;%2&quot;</source>
        <translation>%1に &quot;%2&quot; がありません。</translation>
    </message>
    <message>
        <source>%1 has &quot;%2&quot;, which a recipe does not hold</source>
        <translation>%1に、レシピにはない &quot;%2&quot; があります。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a whole number</source>
        <translation>%1の &quot;%2&quot; が整数ではありません。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; %3 is outside %4..%5</source>
        <translation>%1の &quot;%2&quot; の値 %3 が %4～%5 の範囲の外です。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a text</source>
        <translation>%1の &quot;%2&quot; が文字列ではありません。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a list of %3 whole numbers</source>
        <translation>%1の &quot;%2&quot; が %3 個の整数の並びではありません。</translation>
    </message>
    <message>
        <source>%1: &quot;kind&quot; is &quot;%2&quot;, not &quot;pattern&quot; or &quot;barcode&quot;</source>
        <translation>%1の &quot;kind&quot; が &quot;%2&quot; で、&quot;pattern&quot; でも &quot;barcode&quot; でもありません。</translation>
    </message>
    <message>
        <source>%1: &quot;window_png&quot; is not base64</source>
        <translation>%1の &quot;window_png&quot; が base64 ではありません。</translation>
    </message>
    <message>
        <source>%1: &quot;window_png&quot;: %2</source>
        <translation>%1の &quot;window_png&quot;: %2</translation>
    </message>
    <message>
        <source>the PNG cannot be read: %1</source>
        <translation>PNG を読み込めません: %1</translation>
    </message>
    <message>
        <source>the PNG is not of 8-bit RGB pixels without alpha</source>
        <translation>PNG がアルファなしの 8 ビット RGB の画素ではありません。</translation>
    </message>
    <message>
        <source>the PNG is %1 x %2 pixels, not %3 x %4</source>
        <translation>PNG が %1 x %2 ピクセルで、%3 x %4 ピクセルではありません。</translation>
    </message>
    <message>
        <source>the PNG is damaged: %1</source>
        <translation>PNG が壊れています: %1</translation>
    </message>
    <message>
        <source>the recipe&apos;s &quot;slots&quot; is not a list of 1 to %1 slots</source>
        <translation>レシピの &quot;slots&quot; が 1 から %1 個までのスロットの並びではありません。</translation>
    </message>
    <message>
        <source>the picture size %1 x %2 cannot hold the 320 x 240 reference window</source>
        <translation>画像のサイズ %1 x %2 には 320 x 240 の基準枠が収まりません。</translation>
    </message>
    <message>
        <source>the recipe has no slots</source>
        <translation>レシピにスロットがありません。</translation>
    </message>
    <message>
        <source>the recipe has %1 slots; %2 are the most</source>
        <translation>レシピにスロットが %1 個あります。スロットは %2 個までです。</translation>
    </message>
    <message>
        <source>the search quality must be a whole number from %1 to %2, not %3</source>
        <translation>検索品質が %3 です。%1 から %2 までの整数でなければなりません。</translation>
    </message>
    <message>
        <source>the judgement threshold must be a whole number from %1 to %2, not %3</source>
        <translation>判定基準が %3 です。%1 から %2 までの整数でなければなりません。</translation>
    </message>
    <message>
        <source>the 320 x 240 reference window at (%1, %2) leaves the %3 x %4 picture</source>
        <translation>(%1, %2) の 320 x 240 の基準枠が %3 x %4 の画像からはみ出します。</translation>
    </message>
    <message>
        <source>the reference window&apos;s pixels are %1 x %2, not 320 x 240</source>
        <translation>基準枠の画素が %1 x %2 で、320 x 240 ではありません。</translation>
    </message>
    <message>
        <source>it follows slot %1, which is not a slot before it</source>
        <translation>スロット %1 に従いますが、それはこのスロットより前のスロットではありません。</translation>
    </message>
    <message>
        <source>it follows slot %1, which is not a pattern slot</source>
        <translation>スロット %1 に従いますが、それはパターンのスロットではありません。</translation>
    </message>
    <message>
        <source>the inspection frame %1 is not a frame of the 320 x 240 reference window as registration squares it up</source>
        <translation>検査枠 %1 は、枠位置登録が整えた 320 x 240 の基準枠の検査枠ではありません。</translation>
    </message>
    <message>
        <source>the size class is %1, but the frame %2 has size class %3</source>
        <translation>サイズ区分が %1 ですが、検査枠 %2 のサイズ区分は %3 です。</translation>
    </message>
    <message>
        <source>slot %1: %2</source>
        <translation>スロット %1: %2</translation>
    </message>
    <message>
        <source>the recipe</source>
        <translation>レシピ</translation>
    </message>
    <message>
        <source>the recipe&apos;s &quot;picture&quot;</source>
        <translation>レシピの &quot;picture&quot; </translation>
    </message>
    <message>
        <source>slot %1</source>
        <translation>スロット %1 </translation>
    </message>
    <message>
        <source>the file exists already</source>
        <translation>ファイルがすでにあります。</translation>
    </message>
    <message>
        <source>no free temporary name in its folder</source>
        <translation>フォルダーに一時ファイルの空いた名前がありません。</translation>
    </message>
    <message>
        <source>The recipe file %1 cannot be opened.
%2</source>
        <translation>レシピファイル「%1」を開けません。
%2</translation>
    </message>
    <message>
        <source>The recipe file %1 cannot be opened.
The reason, in English: %2</source>
        <translation>レシピファイル「%1」を開けません。
理由（英語）: %2</translation>
    </message>
    <message>
        <source>The file %1 cannot be saved.
%2</source>
        <translation>ファイル「%1」を保存できません。
%2</translation>
    </message>
    <message>
        <source>The file %1 cannot be saved.
The reason, in English: %2</source>
        <translation>ファイル「%1」を保存できません。
理由（英語）: %2</translation>
    </message>
    <message>
        <source>The inspection record (database) cannot be used.
The message, in English: %1</source>
        <translation>検査記録（データベース）を使えません。
メッセージ（英語）: %1</translation>
    </message>
    <message>
        <source>The inspection record&apos;s database %1 cannot be used.
The reason, in English: %2</source>
        <translation>検査記録のデータベース「%1」を使えません。
理由（英語）: %2</translation>
    </message>
</context>
<context>
    <name>LineMonitor</name>
    <message>
        <source>Browse…</source>
        <translation>参照…</translation>
    </message>
    <message>
        <source>Line Monitor</source>
        <translation>ラインモニタ</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>フォルダー</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>カメラ</translation>
    </message>
    <message>
        <source>optional: NG pictures are kept here</source>
        <translation>任意: NG の画像をここに保存します</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>This Kensa was built without camera support.</source>
        <translation>この Kensa はカメラに対応せずにビルドされています。</translation>
    </message>
    <message>
        <source>Not running</source>
        <translation>停止中</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Recipe:</source>
        <translation>レシピ:</translation>
    </message>
    <message>
        <source>Source:</source>
        <translation>画像の入力:</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>フォルダー:</translation>
    </message>
    <message>
        <source>Camera:</source>
        <translation>カメラ:</translation>
    </message>
    <message>
        <source>e.g. Fake_1, or 192.168.0.10?rate=20&amp;trigger=software</source>
        <translation>例: Fake_1、192.168.0.10?rate=20&amp;trigger=software</translation>
    </message>
    <message>
        <source>Database:</source>
        <translation>データベース:</translation>
    </message>
    <message>
        <source>NG pictures:</source>
        <translation>NG 画像:</translation>
    </message>
    <message>
        <source>Counts</source>
        <translation>集計</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>総数</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Yield</source>
        <translation>良品率</translation>
    </message>
    <message>
        <source>Lost frames</source>
        <translation>欠落</translation>
    </message>
    <message>
        <source>Takt, last (s)</source>
        <translation>タクト 最新(秒)</translation>
    </message>
    <message>
        <source>Takt, median of the last %1 (s)</source>
        <translation>タクト 直近%1件の中央値(秒)</translation>
    </message>
    <message>
        <source>Judgement values of the last %1 parts</source>
        <translation>判定値の推移（直近 %1 件）</translation>
    </message>
    <message>
        <source>Folder to watch</source>
        <translation>監視するフォルダー</translation>
    </message>
    <message>
        <source>Folder for NG pictures</source>
        <translation>NG 画像の保存先フォルダー</translation>
    </message>
    <message>
        <source>Recipe</source>
        <translation>レシピ</translation>
    </message>
    <message>
        <source>Kensa recipes (*.kensa);;All files (*)</source>
        <translation>Kensa レシピ (*.kensa);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>データベース</translation>
    </message>
    <message>
        <source>Databases (*.sqlite *.db);;All files (*)</source>
        <translation>データベース (*.sqlite *.db);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Choose the recipe file.</source>
        <translation>レシピファイルを選んでください。</translation>
    </message>
    <message>
        <source>Choose the folder to watch for pictures.</source>
        <translation>画像を監視するフォルダーを選んでください。</translation>
    </message>
    <message>
        <source>Choose the database file the results are recorded in.</source>
        <translation>検査結果を記録するデータベースファイルを選んでください。</translation>
    </message>
    <message>
        <source>The folder for NG pictures %1 does not exist.</source>
        <translation>NG 画像の保存先フォルダー「%1」がありません。</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>開始中…</translation>
    </message>
    <message>
        <source>Opening the recipe, the database and the source…</source>
        <translation>レシピ、データベース、画像の入力を開いています…</translation>
    </message>
    <message>
        <source>Stopping: the pictures in hand are finished…</source>
        <translation>停止中: 処理中の画像を仕上げています…</translation>
    </message>
    <message>
        <source>Waiting for pictures</source>
        <translation>画像待ち</translation>
    </message>
    <message>
        <source>Running.</source>
        <translation>実行中</translation>
    </message>
    <message>
        <source>Running: watching %1</source>
        <translation>実行中: 「%1」を監視しています</translation>
    </message>
    <message>
        <source>%1 was not inspected: %2</source>
        <translation>%1 は検査できませんでした: %2</translation>
    </message>
    <message>
        <source>Last part: %1 (record %2)</source>
        <translation>最新: %1（記録番号 %2）</translation>
    </message>
    <message>
        <source>An NG picture could not be saved: %1</source>
        <translation>NG 画像を保存できませんでした: %1</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>停止しました。</translation>
    </message>
    <message>
        <source>Stopped by an error.</source>
        <translation>エラーで停止しました。</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>File: %1
This picture: %2 x %3 pixels
Registered picture: %4 x %5 pixels</source>
        <translation>ファイル: %1
この画像: %2 x %3 ピクセル
登録した画像: %4 x %5 ピクセル</translation>
    </message>
    <message>
        <source>Enter a whole number from %1 to %2 for the judgement threshold.</source>
        <translation>判定基準は %1 から %2 までの整数で入力してください。</translation>
    </message>
    <message>
        <source>Enter a whole number from %1 to %2 for the search quality.</source>
        <translation>検索品質は %1 から %2 までの整数で入力してください。</translation>
    </message>
    <message>
        <source>The pattern was found, but its judgement value %1 is below the judgement threshold.</source>
        <translation>パターンは見つかりましたが、判定値 %1 が判定基準に届きません。</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>ライン</translation>
    </message>
    <message>
        <source>Line Monitor…</source>
        <translation>ラインモニタ…</translation>
    </message>
    <message>
        <source>Nothing is registered yet. Register an inspection frame before saving a recipe.</source>
        <translation>まだ何も登録されていません。レシピを保存する前に検査枠を登録してください。</translation>
    </message>
    <message>
        <source>The recipe file %1 cannot be opened in this window.
The window inspects with one pattern, and this recipe has %2 slots; kensa-cli inspects with it.</source>
        <translation>レシピファイル「%1」はこのウィンドウでは開けません。
このウィンドウは 1 つのパターンで検査しますが、このレシピにはスロットが %2 個あります。このレシピでの検査は kensa-cli でできます。</translation>
    </message>
    <message>
        <source>The recipe file %1 cannot be opened in this window.
Its slot reads a barcode, which the window does not; kensa-cli inspects with it.</source>
        <translation>レシピファイル「%1」はこのウィンドウでは開けません。
このレシピのスロットはバーコードを読みますが、このウィンドウはバーコードを読みません。このレシピでの検査は kensa-cli でできます。</translation>
    </message>
    <message>
        <source>&amp;Open Recipe...</source>
        <translation>レシピを開く…</translation>
    </message>
    <message>
        <source>&amp;Save Recipe...</source>
        <translation>レシピを保存…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>ファイル</translation>
    </message>
</context>
<context>
    <name>PictureDialog</name>
    <message>
        <source>All pictures (%1)</source>
        <translation>すべての画像 (%1)</translation>
    </message>
    <message>
        <source>Bitmap files (*.bmp)</source>
        <translation>ビットマップ ファイル (*.bmp)</translation>
    </message>
    <message>
        <source>%1 files (*.%2)</source>
        <translation>%1 ファイル (*.%2)</translation>
    </message>
</context>
<context>
    <name>TrendView</name>
    <message>
        <source>Judgement threshold %1</source>
        <translation>判定基準 %1</translation>
    </message>
</context>
<context>
    <name>RecipeDialog</name>
    <message>
        <source>Kensa recipes (*.kensa)</source>
        <translation>Kensa レシピ (*.kensa)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 はすでにあります。
置き換えますか?</translation>
    </message>
</context>
</TS>
