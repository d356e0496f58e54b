<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BmpCodec</name>
    <message>
        <source>不是 BMP 文件，或文件头不完整</source>
        <translation>not a BMP file, or its header is cut short</translation>
    </message>
    <message>
        <source>BMP 文件头的大小 %1 无法识别</source>
        <translation>unknown BMP header size %1</translation>
    </message>
    <message>
        <source>BMP 文件头不完整</source>
        <translation>the BMP header is cut short</translation>
    </message>
    <message>
        <source>BMP 的高度超出范围</source>
        <translation>the BMP height is out of range</translation>
    </message>
    <message>
        <source>BMP 没有像素（%1x%2）</source>
        <translation>the BMP has no pixels (%1x%2)</translation>
    </message>
    <message>
        <source>BMP 太大（%1x%2）</source>
        <translation>the BMP is too large (%1x%2)</translation>
    </message>
    <message>
        <source>BMP 文件头已损坏（planes 为 %1）</source>
        <translation>the BMP header is damaged (planes %1)</translation>
    </message>
    <message>
        <source>不支持每像素 %1 位的 BMP</source>
        <translation>unsupported BMP bits per pixel: %1</translation>
    </message>
    <message>
        <source>不支持 BMP 压缩方式 %1</source>
        <translation>unsupported BMP compression %1</translation>
    </message>
    <message>
        <source>压缩的 BMP 不能自上而下存放</source>
        <translation>a compressed BMP cannot be stored top-down</translation>
    </message>
    <message>
        <source>BMP 的颜色表太大</source>
        <translation>the BMP colour table is too large</translation>
    </message>
    <message>
        <source>BMP 像素数据的位置超出文件</source>
        <translation>the BMP pixel data offset is out of range</translation>
    </message>
    <message>
        <source>BMP 像素数据提前结束</source>
        <translation>the BMP pixel data ends early</translation>
    </message>
    <message>
        <source>BMP 无法解码</source>
        <translation>the BMP could not be decoded</translation>
    </message>
    <message>
        <source>BMP 无法解码完整</source>
        <translation>the BMP could not be decoded completely</translation>
    </message>
    <message>
        <source>内存不足，放不下这张图片</source>
        <translation>not enough memory for the picture</translation>
    </message>
</context>
<context>
    <name>BootDisc</name>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>找不到菜单文件 %1</source>
        <translation>The menu file %1 is missing</translation>
    </message>
    <message>
        <source>菜单文件 %1 中没有菜单项</source>
        <translation>The menu file %1 has no menu entries</translation>
    </message>
    <message>
        <source>缺少启动预览所需的程序：</source>
        <translation>Programs the boot preview needs are missing: </translation>
    </message>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation>Unable to create the folder %1</translation>
    </message>
    <message>
        <source>无法复制 %1</source>
        <translation>Unable to copy %1</translation>
    </message>
    <message>
        <source>文件夹 %1 中没有主题文件（MSG 或 Custom/MESSAGE）和菜单文件 MENU.LST</source>
        <translation>The folder %1 holds no theme archive (MSG or Custom/MESSAGE) and menu file MENU.LST</translation>
    </message>
    <message>
        <source>找不到 GRUB4DOS 引导文件 grldr（环境变量 KESTOVAN_GRLDR：%1；默认位置：%2）</source>
        <translation>The GRUB4DOS loader file grldr was not found (environment variable KESTOVAN_GRLDR: %1; default place: %2)</translation>
    </message>
    <message>
        <source>菜单文件的 gfxmenu 行没有可用的主题文件路径：%1</source>
        <translation>The gfxmenu line of the menu file names no usable theme archive path: %1</translation>
    </message>
    <message>
        <source>菜单文件中没有 gfxmenu 行，GRUB4DOS 不会显示启动画面</source>
        <translation>The menu file has no gfxmenu line; GRUB4DOS would show no boot screen</translation>
    </message>
</context>
<context>
    <name>BootFont</name>
    <message>
        <source>不是启动字体</source>
        <translation>not a boot font</translation>
    </message>
    <message>
        <source>字符表超出了文件</source>
        <translation>the character table does not fit the file</translation>
    </message>
    <message>
        <source>字体没有高度</source>
        <translation>the font has no height</translation>
    </message>
    <message>
        <source>字符表第 %1 项已损坏</source>
        <translation>damaged character table at entry %1</translation>
    </message>
    <message>
        <source>U+%1 的字形已损坏</source>
        <translation>damaged glyph of U+%1</translation>
    </message>
    <message>
        <source>字体文件超过 %1 字节</source>
        <translation>the font file is larger than %1 bytes</translation>
    </message>
</context>
<context>
    <name>BootFontBuilder</name>
    <message>
        <source>无法启动 FreeType</source>
        <translation>FreeType cannot be started</translation>
    </message>
    <message>
        <source>字体文件无法作为字体读取（FreeType 错误 %1）</source>
        <translation>the font file cannot be read as a font (FreeType error %1)</translation>
    </message>
    <message>
        <source>没有给出字号，字体也没有固定字号</source>
        <translation>no font size was given and the face has no fixed size</translation>
    </message>
    <message>
        <source>字体无法设为 %1 像素（FreeType 错误 %2）</source>
        <translation>the font cannot be set to %1 pixels (FreeType error %2)</translation>
    </message>
    <message>
        <source>文字不是 UTF-8（第 %1 字节）</source>
        <translation>the text is not UTF-8 (byte %1)</translation>
    </message>
</context>
<context>
    <name>BootMachine</name>
    <message>
        <source>缺少程序：</source>
        <translation>Missing programs: </translation>
    </message>
    <message>
        <source>无法创建临时文件夹：</source>
        <translation>Unable to create a temporary folder: </translation>
    </message>
    <message>
        <source>无法启动 QEMU：</source>
        <translation>Unable to start QEMU: </translation>
    </message>
    <message>
        <source>QEMU 未能启动：</source>
        <translation>QEMU did not start: </translation>
    </message>
</context>
<context>
    <name>BootPreview</name>
    <message>
        <source>启动画面预览</source>
        <translation>Boot screen preview</translation>
    </message>
    <message>
        <source>正在启动……</source>
        <translation>Booting...</translation>
    </message>
    <message>
        <source>虚拟机中的真实启动画面。方向键选择菜单项，回车启动所选项；关闭窗口即结束预览。</source>
        <translation>The real boot screen in a virtual machine. The arrow keys choose a menu entry, Enter starts it; closing the window ends the preview.</translation>
    </message>
    <message>
        <source>启动画面预览缺少以下程序：
</source>
        <translation>The boot screen preview is missing these programs:
</translation>
    </message>
    <message>
        <source>无法预览启动画面：
</source>
        <translation>Unable to preview the boot screen:
</translation>
    </message>
    <message>
        <source>无法启动虚拟机预览启动画面：
</source>
        <translation>Unable to start the virtual machine for the boot screen preview:
</translation>
    </message>
    <message>
        <source>虚拟机已停止：</source>
        <translation>The virtual machine stopped: </translation>
    </message>
    <message>
        <source>启动画面预览（本程序自带的 GRUB4DOS：%1）</source>
        <translation>Boot screen preview (the GRUB4DOS shipped with this program: %1)</translation>
    </message>
    <message>
        <source>启动画面预览（工具包的引导程序 GRUB4DOS：%1）</source>
        <translation>Boot screen preview (the kit&apos;s boot loader GRUB4DOS: %1)</translation>
    </message>
</context>
<context>
    <name>CpioArchive</name>
    <message>
        <source>名字为空</source>
        <translation>has an empty name</translation>
    </message>
    <message>
        <source>名字里有控制字符</source>
        <translation>has a control character in its name</translation>
    </message>
    <message>
        <source>是绝对路径</source>
        <translation>has an absolute name</translation>
    </message>
    <message>
        <source>名字里有“\”或“:”</source>
        <translation>has a &quot;\&quot; or &quot;:&quot; in its name</translation>
    </message>
    <message>
        <source>名字里有“..”</source>
        <translation>has a &quot;..&quot; part in its name</translation>
    </message>
    <message>
        <source>成员太多</source>
        <translation>has too many members</translation>
    </message>
    <message>
        <source>已被截断</source>
        <translation>is truncated</translation>
    </message>
    <message>
        <source>是空的</source>
        <translation>is empty</translation>
    </message>
    <message>
        <source>没有结尾标记（已被截断）</source>
        <translation>has no trailer (truncated)</translation>
    </message>
    <message>
        <source>不是 cpio 格式</source>
        <translation>is not a cpio archive</translation>
    </message>
    <message>
        <source>在第 %1 个成员之后的头部已损坏</source>
        <translation>has a damaged header after member %1</translation>
    </message>
    <message>
        <source>混用了不同的头部格式</source>
        <translation>mixes header formats</translation>
    </message>
    <message>
        <source>在第 %1 个成员的头部处被截断</source>
        <translation>is truncated in the header of member %1</translation>
    </message>
    <message>
        <source>第 %1 个成员的头部已损坏</source>
        <translation>has a damaged header at member %1</translation>
    </message>
    <message>
        <source>第 %1 个成员的名字长度已损坏</source>
        <translation>has a damaged name length at member %1</translation>
    </message>
    <message>
        <source>在第 %1 个成员的名字处被截断</source>
        <translation>is truncated in the name of member %1</translation>
    </message>
    <message>
        <source>第 %1 个成员的名字已损坏</source>
        <translation>has a damaged name at member %1</translation>
    </message>
    <message>
        <source>在结尾标记处被截断</source>
        <translation>is truncated at its trailer</translation>
    </message>
    <message>
        <source>成员 %1 %2</source>
        <translation>member %1 %2</translation>
    </message>
    <message>
        <source>成员 %1 不是普通文件或文件夹</source>
        <translation>member %1 is not a plain file or folder</translation>
    </message>
    <message>
        <source>成员 %1 带有 set-user 或 set-group 位</source>
        <translation>member %1 has the set-user or set-group bit</translation>
    </message>
    <message>
        <source>成员 %1 是带有数据的文件夹</source>
        <translation>member %1 is a folder with data</translation>
    </message>
    <message>
        <source>成员 %1 指向文件夹本身</source>
        <translation>member %1 names the folder itself</translation>
    </message>
    <message>
        <source>成员 %1 是文件，却用了文件夹的名字</source>
        <translation>member %1 is a file with a folder&apos;s name</translation>
    </message>
    <message>
        <source>成员 %1 出现了两次</source>
        <translation>member %1 appears twice</translation>
    </message>
    <message>
        <source>在成员 %1 处被截断</source>
        <translation>is truncated in member %1</translation>
    </message>
    <message>
        <source>成员 %1 的校验和不符</source>
        <translation>member %1 fails its checksum</translation>
    </message>
    <message>
        <source>成员 %1 无法解开：&quot;%2&quot; 挡在路上</source>
        <translation>member %1 cannot be unpacked: &quot;%2&quot; is in the way</translation>
    </message>
    <message>
        <source>成员 %1 无法解开：无法创建文件夹 &quot;%2&quot;</source>
        <translation>member %1 cannot be unpacked: the folder &quot;%2&quot; cannot be made</translation>
    </message>
    <message>
        <source>成员 %1 无法写入：%2</source>
        <translation>member %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>无法读取：%1</source>
        <translation>cannot be read: %1</translation>
    </message>
    <message>
        <source>成员 %1 会占用解开时本程序自己的文件 &quot;%2&quot;</source>
        <translation>member %1 would take the place of the unpacking&apos;s own file &quot;%2&quot;</translation>
    </message>
    <message>
        <source>无法解开：无法创建文件夹 %1</source>
        <translation>cannot be unpacked: the folder %1 cannot be made</translation>
    </message>
    <message>
        <source>成员 %1 不存在</source>
        <translation>member %1 is missing</translation>
    </message>
    <message>
        <source>成员 %1 无法读取：%2</source>
        <translation>member %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>成员 %1 超过了旧二进制格式的 4 GiB 上限</source>
        <translation>member %1 is larger than the old binary format&apos;s 4 GiB</translation>
    </message>
    <message>
        <source>%1 不是文件夹</source>
        <translation>%1 is not a folder</translation>
    </message>
    <message>
        <source>无法读取 %1</source>
        <translation>%1 cannot be read</translation>
    </message>
    <message>
        <source>无法检查 &quot;%1&quot;</source>
        <translation>&quot;%1&quot; cannot be examined</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 不是普通文件或文件夹</source>
        <translation>&quot;%1&quot; is not a plain file or folder</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 带有 set-user 或 set-group 位</source>
        <translation>&quot;%1&quot; has the set-user or set-group bit</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>同名的文件夹已存在</source>
        <translation>a folder of that name is in the way</translation>
    </message>
    <message>
        <source>无法删除 %1：%2</source>
        <translation>Unable to delete %1: %2</translation>
    </message>
    <message>
        <source>文件 %1 正被另一个程序占用，无法使用。请关闭占用它的程序，然后再试一次。</source>
        <translation>The file %1 is in use by another program and cannot be used. Close the program that holds it, then try again.</translation>
    </message>
    <message>
        <source>程序里缺少图片资源 %1。</source>
        <translation>The picture resource %1 is missing from the program.</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>无法写入文件 %1。</source>
        <translation>Unable to write to %1.</translation>
    </message>
    <message>
        <source>无法写入文件 %1：%2</source>
        <translation>Unable to write to %1: %2</translation>
    </message>
    <message>
        <source>无法读取文件 %1：%2</source>
        <translation>Unable to read %1: %2</translation>
    </message>
    <message>
        <source>文件 %1 太大。</source>
        <translation>%1 is too large.</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1。</source>
        <translation>Unable to create the folder %1.</translation>
    </message>
    <message>
        <source>“%1”不是有效的整数。</source>
        <translation>&apos;%1&apos; is not a valid whole number.</translation>
    </message>
    <message>
        <source>无法打开菜单文件 %1：文件不存在。</source>
        <translation type="vanished">Cannot open the menu file %1: it does not exist.</translation>
    </message>
    <message>
        <source>无法为文件 %2 创建文件夹 %1。</source>
        <translation>Unable to create the folder %1 for %2.</translation>
    </message>
    <message>
        <source>“%1”不是有效的数值。</source>
        <translation>&apos;%1&apos; is not a valid number.</translation>
    </message>
</context>
<context>
    <name>FontFile</name>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>%1 cannot be read: %2</translation>
    </message>
    <message>
        <source>文件是空的</source>
        <translation>it is empty</translation>
    </message>
    <message>
        <source>没有写出字体文件</source>
        <translation>no font file was written</translation>
    </message>
    <message>
        <source>无法读取字体文件：%1</source>
        <translation>the font file cannot be read: %1</translation>
    </message>
    <message>
        <source>字体文件只有 %1 字节</source>
        <translation>the font file is only %1 bytes long</translation>
    </message>
    <message>
        <source>字体文件不是启动字体（标识不对）</source>
        <translation>the font file is not a boot font (wrong magic number)</translation>
    </message>
    <message>
        <source>字体文件只有 %1 个字符：找不到字体或无法读取字体</source>
        <translation>the font file holds only %1 characters: the font was not found or could not be read</translation>
    </message>
    <message>
        <source>不是启动字体</source>
        <translation>not a boot font</translation>
    </message>
    <message>
        <source>字符表不完整</source>
        <translation>the character table is cut short</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>文件 %1 是 UTF-16 编码的文本，本程序只能读写 UTF-8 或 GBK 编码的设置文件，没有改动它。请用文本编辑器把它另存为 UTF-8 编码后重试。</source>
        <translation>The file %1 is UTF-16 text; this program reads and writes settings files in UTF-8 or GBK only and left it unchanged. Save it as UTF-8 in a text editor and try again.</translation>
    </message>
</context>
<context>
    <name>JpegCodec</name>
    <message>
        <source>图片超过 6400 万像素</source>
        <translation>the picture is larger than 64 million pixels</translation>
    </message>
    <message>
        <source>渐进式扫描太多（超过 100 次）</source>
        <translation>too many progressive scans (more than 100)</translation>
    </message>
    <message>
        <source>图片没有像素</source>
        <translation>the picture has no pixels</translation>
    </message>
    <message>
        <source>不支持这种颜色格式</source>
        <translation>unsupported colour layout</translation>
    </message>
    <message>
        <source>内存不足，放不下这张图片</source>
        <translation>not enough memory for the picture</translation>
    </message>
    <message>
        <source>图片数据提前结束</source>
        <translation>the picture data ends early</translation>
    </message>
    <message>
        <source>内存不足，放不下 JPEG 数据</source>
        <translation>not enough memory for the JPEG data</translation>
    </message>
    <message>
        <source>图片的像素没能读出</source>
        <translation>the picture could not be read</translation>
    </message>
    <message>
        <source>图片数据已损坏</source>
        <translation>the picture data is damaged</translation>
    </message>
    <message>
        <source>JPEG 数据是空的</source>
        <translation>the JPEG data is empty</translation>
    </message>
    <message>
        <source>不是 JPEG 文件</source>
        <translation>not a JPEG file</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>图片尺寸超出解码器的上限（每边最多 %1 像素）</source>
        <translation>the picture is larger than the decoder takes (at most %1 pixels a side)</translation>
    </message>
    <message>
        <source>使用了不支持的 JPEG 编码方式</source>
        <translation>a JPEG coding process that is not supported</translation>
    </message>
    <message>
        <source>图片数据已损坏（解码器代码 %1）</source>
        <translation>the picture data is damaged (decoder code %1)</translation>
    </message>
    <message>
        <source>JPEG 图片已损坏或不受支持：%1</source>
        <translation>damaged or unsupported JPEG: %1</translation>
    </message>
    <message>
        <source>没有可以编码的图片</source>
        <translation>there is no picture to encode</translation>
    </message>
    <message>
        <source>图片太大，无法存成 JPEG</source>
        <translation>the picture is too large for JPEG</translation>
    </message>
    <message>
        <source>这种像素格式的图片不能边读边编码</source>
        <translation>rows of this picture format cannot be encoded while they are written</translation>
    </message>
    <message>
        <source>内存不足，无法编码图片</source>
        <translation>not enough memory to encode the picture</translation>
    </message>
    <message>
        <source>JPEG 编码失败：%1</source>
        <translation>JPEG encoding failed: %1</translation>
    </message>
</context>
<context>
    <name>MenuFile</name>
    <message>
        <source>菜单文件 %1 太大（%2 字节，最多 %3 字节），无法读取。</source>
        <translation>The menu file %1 is too large to read (%2 bytes, at most %3 bytes).</translation>
    </message>
    <message>
        <source>无法读取菜单文件 %1。</source>
        <translation>Unable to read the menu file %1.</translation>
    </message>
    <message>
        <source>“%1”里的“%2”不是整数。</source>
        <translation>&quot;%2&quot; in &quot;%1&quot; is not a whole number.</translation>
    </message>
    <message>
        <source>默认启动</source>
        <translation>Default entry</translation>
    </message>
    <message>
        <source>等待时间</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <source>找不到菜单文件 %1。</source>
        <translation>The menu file %1 is missing.</translation>
    </message>
</context>
<context>
    <name>Pictures</name>
    <message>
        <source>无法载入图片“%1”：</source>
        <translation>The picture &quot;%1&quot; cannot be loaded: </translation>
    </message>
    <message>
        <source>无法保存图片“%1”：</source>
        <translation>The picture &quot;%1&quot; cannot be saved: </translation>
    </message>
    <message>
        <source>文件是空的</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>不是 JPEG、BMP 或 PNG 图片</source>
        <translation>it is not a JPEG, BMP or PNG picture</translation>
    </message>
    <message>
        <source>图片“%1”不存在。</source>
        <translation>The picture &quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>无法读取图片“%1”（大于 %2 MiB 或不可读）。</source>
        <translation>The picture &quot;%1&quot; cannot be read (larger than %2 MiB or not readable).</translation>
    </message>
    <message>
        <source>内存不足，无法转正图片</source>
        <translation>not enough memory to turn the picture upright</translation>
    </message>
</context>
<context>
    <name>PngCodec</name>
    <message>
        <source>图片超过 6400 万像素</source>
        <translation>the picture is larger than 64 million pixels</translation>
    </message>
    <message>
        <source>图片数据提前结束</source>
        <translation>the picture data ends early</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>不支持这种像素格式</source>
        <translation>unsupported pixel layout</translation>
    </message>
    <message>
        <source>数据校验失败（CRC 错误）</source>
        <translation>a checksum does not match (CRC error)</translation>
    </message>
    <message>
        <source>不是 PNG 文件</source>
        <translation>not a PNG file</translation>
    </message>
    <message>
        <source>图片尺寸超出解码器的上限</source>
        <translation>the picture is larger than the decoder takes</translation>
    </message>
    <message>
        <source>图片数据已损坏</source>
        <translation>the picture data is damaged</translation>
    </message>
    <message>
        <source>PNG 图片已损坏或不受支持：%1</source>
        <translation>damaged or unsupported PNG: %1</translation>
    </message>
</context>
<context>
    <name>PreviewFont</name>
    <message>
        <source>已安装的字体中没有 %1</source>
        <translation>no installed font carries the face %1</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation>cannot make the folder %1</translation>
    </message>
    <message>
        <source>无法把字体移到 %1</source>
        <translation>cannot move the font to %1</translation>
    </message>
</context>
<context>
    <name>PreviewForm</name>
    <message>
        <source>菜单文件中为“%1 %2”，这里不作修改。</source>
        <translation>The menu file says &quot;%1 %2&quot;; it is left as it is.</translation>
    </message>
    <message>
        <source>启动字体缺字（启动画面上不显示）：%1</source>
        <translation>Not in the boot font (not shown on the boot screen): %1</translation>
    </message>
</context>
<context>
    <name>IsoImage</name>
    <message>
        <source>启动光盘映像中的文件没有名称</source>
        <translation>A file on the boot disc image has no name</translation>
    </message>
    <message>
        <source>启动光盘映像中的路径重复：%1</source>
        <translation>A path occurs twice on the boot disc image: %1</translation>
    </message>
    <message>
        <source>启动光盘映像中没有引导文件 %1</source>
        <translation>The boot disc image holds no boot file %1</translation>
    </message>
    <message>
        <source>引导文件太短，放不下引导信息表：%1</source>
        <translation>The boot file is too short for a boot information table: %1</translation>
    </message>
    <message>
        <source>启动光盘映像中的名称太长：%1</source>
        <translation>A name on the boot disc image is too long: %1</translation>
    </message>
</context>
<context>
    <name>Process</name>
    <message>
        <source>%1（Debian 软件包 %2）</source>
        <translation>%1 (Debian package %2)</translation>
    </message>
    <message>
        <source>%1（随本程序一起安装；请重新安装本程序）</source>
        <translation>%1 (installed with this program; please install this program again)</translation>
    </message>
    <message>
        <source>无法启动程序 %1：%2</source>
        <translation>The program %1 cannot be started: %2</translation>
    </message>
    <message>
        <source>找不到这个程序</source>
        <translation>it is not installed</translation>
    </message>
    <message>
        <source>没有给出程序</source>
        <translation>no program was named</translation>
    </message>
    <message>
        <source>找不到输入文件 %1</source>
        <translation>its input file %1 is missing</translation>
    </message>
</context>
<context>
    <name>SavePipeline</name>
    <message>
        <source>文件仍在</source>
        <translation>the file is still there</translation>
    </message>
    <message>
        <source>生成字体</source>
        <translation>build the font</translation>
    </message>
    <message>
        <source>打包主题</source>
        <translation>pack the theme</translation>
    </message>
    <message>
        <source>找不到程序 %1，无法%2。请安装 Debian 软件包 %3 后重试。<byte value="xd"/>
保存没有完成，上次保存的结果保持不变。</source>
        <translation type="vanished">The program %1 is missing, so the editor cannot %2. Install the Debian package %3 and try again.<byte value="xd"/>
The save was not completed; the results of the last save stay as they were.</translation>
    </message>
    <message>
        <source>保存没有完成：“%1”这一步失败了，上次保存的结果保持不变。<byte value="xd"/>
<byte value="xd"/>
%2：<byte value="xd"/>
%3</source>
        <translation type="vanished">The save was not completed: the step &quot;%1&quot; failed; the results of the last save stay as they were.<byte value="xd"/>
<byte value="xd"/>
%2:<byte value="xd"/>
%3</translation>
    </message>
    <message>
        <source>新的主题文件包有 %1 字节，超过了启动程序能读入的 %2 字节（1 MiB），启动时会被截断。保存没有完成，上次保存的结果保持不变。<byte value="xd"/>
<byte value="xd"/>
最大的文件：<byte value="xd"/>
%3<byte value="xd"/>
<byte value="xd"/>
选用较小的菜单字号可以让字体文件 16x16.fnt 变小；换一张画面更简单（细节、杂点更少）的背景图片可以让 back.jpg 变小。</source>
        <translation>The new theme archive has %1 bytes, more than the %2 bytes (1 MiB) the boot loader reads; it would be cut off at boot. The save was not completed; the results of the last save stay as they were.<byte value="xd"/>
<byte value="xd"/>
The largest members:<byte value="xd"/>
%3<byte value="xd"/>
<byte value="xd"/>
A smaller menu font size makes the font file 16x16.fnt smaller; a plainer background picture (fewer details and less noise) makes back.jpg smaller.</translation>
    </message>
    <message>
        <source>保存没有开始，没有任何文件被改动。</source>
        <translation>The save did not start; no file was changed.</translation>
    </message>
    <message>
        <source>菜单字体“%1”中没有菜单标题里的这些字符，启动画面上不会显示它们：%2</source>
        <translation>The menu typeface &quot;%1&quot; lacks these characters of the menu titles; the boot screen will not show them: %2</translation>
    </message>
    <message>
        <source>启动字体 16x16.fnt 中没有菜单标题里的这些字符，启动画面上不会显示它们：%1。重新选择菜单字体可以用所选字体补上这些字符。</source>
        <translation>The boot font 16x16.fnt lacks these characters of the menu titles; the boot screen will not show them: %1. Choosing the menu typeface again builds them from the chosen typeface.</translation>
    </message>
    <message>
        <source>%1 不能被启动程序显示（%2），也无法重新编码：</source>
        <translation>The boot loader cannot show %1 (%2), and it could not be encoded again: </translation>
    </message>
    <message>
        <source>%1 %2，启动程序会把它显示成黑色，已重新编码为基线 4:2:0 JPEG。</source>
        <translation>%1 %2: the boot loader would draw it black, so it was encoded again as a baseline 4:2:0 JPEG.</translation>
    </message>
    <message>
        <source>无法读取新的背景图片 %1。</source>
        <translation>Unable to read the new background picture %1.</translation>
    </message>
    <message>
        <source>新的背景图片 %1 不是可用的 JPEG 图片。</source>
        <translation>The new background picture %1 is not a usable JPEG picture.</translation>
    </message>
    <message>
        <source>无法读取桌面图片 %1。</source>
        <translation>Unable to read the desktop picture %1.</translation>
    </message>
    <message>
        <source>桌面图片 %1 不是可用的图片。</source>
        <translation>The desktop picture %1 is not a usable picture.</translation>
    </message>
    <message>
        <source>无法读取设置文件 %1。</source>
        <translation>Unable to read the settings file %1.</translation>
    </message>
    <message>
        <source>无法读取主题的文件清单 %1。</source>
        <translation>Unable to read the theme&apos;s member list %1.</translation>
    </message>
    <message>
        <source>启动字体超过 512 KiB，菜单标题里的这些字符排在可读范围之外，启动画面上不会显示：%1。选小一些的菜单字号可以让它们显示。</source>
        <translation>The boot font is larger than 512 KiB: these characters of the menu titles lie beyond what the boot loader can read and will not show on the boot screen: %1. A smaller menu size makes them show.</translation>
    </message>
    <message>
        <source>保存没有完成：“%1”这一步失败了，上次保存的结果保持不变。<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>The save was not completed: the step &quot;%1&quot; failed; the results of the last save stay as they were.<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>超时为 0：开机时不显示启动画面，直接启动默认项。</source>
        <translation>Timeout 0: at start-up the boot screen is not shown; the default entry starts at once.</translation>
    </message>
    <message>
        <source>菜单设了全局密码（password）：开机时只显示文字菜单，不显示启动画面。</source>
        <translation>The menu has a global password line: at start-up the text menu is shown instead of the boot screen.</translation>
    </message>
    <message>
        <source>菜单在第一个 title 之前没有 gfxmenu 行：开机时不载入启动画面，只显示文字菜单。</source>
        <translation>The menu has no gfxmenu line before its first title: at start-up the boot screen is never loaded; the text menu is shown.</translation>
    </message>
    <message>
        <source>%1（字体文件 %2）</source>
        <translation>%1 (font file %2)</translation>
    </message>
    <message>
        <source>无法读取成员清单：%1</source>
        <translation>the member list cannot be read: %1</translation>
    </message>
    <message>
        <source>成员清单 %1 没有列出任何成员</source>
        <translation>the member list %1 names no member</translation>
    </message>
    <message>
        <source>无法打包压缩包：%1。</source>
        <translation>The archive cannot be packed: %1.</translation>
    </message>
    <message>
        <source>新的压缩包已损坏：%1</source>
        <translation>the new archive is damaged: it %1</translation>
    </message>
    <message>
        <source>新的压缩包是 %1 格式，而不是旧的二进制格式</source>
        <translation>the new archive is in the %1 format, not the old binary format</translation>
    </message>
    <message>
        <source>新的压缩包里有 %1，而不是 %2</source>
        <translation>the new archive holds %1 instead of %2</translation>
    </message>
    <message>
        <source>%1 磅的启动字体放不下字符表里的全部字符，为了让菜单标题里的每个字符都能显示，省去了标题没有用到的 %2 个字符（U+%3 至 U+%4 之间）。</source>
        <translation>A %1 pt boot font cannot hold every character of the character list: so that every character of the menu titles shows, %2 characters no title uses were left out (between U+%3 and U+%4).</translation>
    </message>
    <message>
        <source>即使把图片压缩到 JPEG 质量 %1，主题包仍然超过 1 MiB。</source>
        <translation>Even with the pictures at JPEG quality %1 the theme archive is larger than 1 MiB.</translation>
    </message>
    <message>
        <source>为了让主题包不超过启动程序能读入的 1 MiB，back.jpg 以 JPEG 质量 %1 保存（通常为 %2）%3。</source>
        <translation>To keep the theme archive within the 1 MiB the boot loader reads, back.jpg was saved at JPEG quality %1 (usually %2)%3.</translation>
    </message>
    <message>
        <source>，bar.jpg 以质量 %1 保存</source>
        <translation>, bar.jpg at quality %1</translation>
    </message>
    <message>
        <source>主题包预计 %1 字节，启动程序最多读入 %2 字节（1 MiB）。</source>
        <translation>The theme archive will be about %1 bytes; the boot loader reads at most %2 bytes (1 MiB).</translation>
    </message>
    <message>
        <source>勾选了“图片优化”，保存时会降低 back.jpg 的 JPEG 质量，让主题包放得下。</source>
        <translation>&quot;图片优化&quot; is ticked: the save lowers the JPEG quality of back.jpg so that the archive fits.</translation>
    </message>
    <message>
        <source>保存会被拒绝；勾选“图片优化”可以让保存降低 back.jpg 的 JPEG 质量。</source>
        <translation>The save will be refused; with &quot;图片优化&quot; ticked the save lowers the JPEG quality of back.jpg.</translation>
    </message>
    <message>
        <source>菜单标题里的每个字符都在启动字体的可读范围内。</source>
        <translation>Every character of the menu titles is within the reach of the boot font.</translation>
    </message>
    <message>
        <source>菜单标题里有 %1 个字符排在启动字体 512 KiB 的可读范围之外，启动画面上不会显示。</source>
        <translation>%1 characters of the menu titles lie beyond the 512 KiB the boot font can reach; the boot screen will not show them.</translation>
    </message>
    <message>
        <source>≈%1/1024 KiB</source>
        <translation>≈%1/1024 KiB</translation>
    </message>
    <message>
        <source>将压缩，</source>
        <translation>to optimise, </translation>
    </message>
    <message>
        <source>超出，</source>
        <translation>too large, </translation>
    </message>
    <message>
        <source>标题完整</source>
        <translation>titles whole</translation>
    </message>
    <message>
        <source>%1 字不可达</source>
        <translation>%1 out of reach</translation>
    </message>
</context>
<context>
    <name>SevenZip</name>
    <message>
        <source>7zz 以退出码 %1 结束</source>
        <translation>7zz ended with exit code %1</translation>
    </message>
    <message>
        <source>密码错误或压缩包已损坏</source>
        <translation>wrong password or damaged archive</translation>
    </message>
    <message>
        <source>文件不是 7z 压缩包，或已损坏</source>
        <translation>the file is not a 7z archive, or it is damaged</translation>
    </message>
    <message>
        <source>压缩包不完整（提前结束）</source>
        <translation>the archive is incomplete (it ends early)</translation>
    </message>
    <message>
        <source>压缩包的目录已损坏</source>
        <translation>the archive headers are damaged</translation>
    </message>
    <message>
        <source>数据校验失败（CRC 错误），压缩包已损坏</source>
        <translation>a checksum does not match (CRC error): the archive is damaged</translation>
    </message>
    <message>
        <source>压缩包的数据已损坏</source>
        <translation>the archive data is damaged</translation>
    </message>
    <message>
        <source>压缩包使用了不支持的压缩方法</source>
        <translation>the archive uses a compression method that is not supported</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>not enough disk space</translation>
    </message>
    <message>
        <source>找不到压缩包</source>
        <translation>the archive cannot be found</translation>
    </message>
    <message>
        <source>没有读写权限</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>7-Zip 报告：%1</source>
        <translation>7-Zip says: %1</translation>
    </message>
    <message>
        <source>7zz 没有按时结束，已被停止</source>
        <translation>7zz did not finish in time and was stopped</translation>
    </message>
    <message>
        <source>有一项没有名字</source>
        <translation>an item has no name</translation>
    </message>
    <message>
        <source>%1 是绝对路径</source>
        <translation>item %1 has an absolute name</translation>
    </message>
    <message>
        <source>%1 的名字里有“..”</source>
        <translation>item %1 has a &quot;..&quot; part in its name</translation>
    </message>
    <message>
        <source>%1 是链接</source>
        <translation>item %1 is a link</translation>
    </message>
    <message>
        <source>%1 是删除标记</source>
        <translation>item %1 is a deletion mark</translation>
    </message>
    <message>
        <source>%1 不是普通文件或文件夹</source>
        <translation>item %1 is not a plain file or folder</translation>
    </message>
    <message>
        <source>%1 带有 set-user 或 set-group 位</source>
        <translation>item %1 has the set-user or set-group bit</translation>
    </message>
    <message>
        <source>没有安装程序 7zz（Debian 软件包 7zip）</source>
        <translation>the program 7zz is not installed (Debian package 7zip)</translation>
    </message>
    <message>
        <source>压缩包密码里不能有换行</source>
        <translation>the archive password must not contain a line break</translation>
    </message>
    <message>
        <source>%1：压缩包列出的项太多，什么也没有解开</source>
        <translation>%1: the archive lists too many items, nothing was unpacked</translation>
    </message>
    <message>
        <source>%1：压缩包超过 %2 项，什么也没有解开</source>
        <translation>%1: the archive holds more than %2 items, nothing was unpacked</translation>
    </message>
    <message>
        <source>%1：%2，什么也没有解开</source>
        <translation>%1: %2, nothing was unpacked</translation>
    </message>
    <message>
        <source>%1：压缩包解开后超过 %2 MiB，什么也没有解开</source>
        <translation>%1: the archive unpacks to more than %2 MiB, nothing was unpacked</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation>the folder %1 cannot be created</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>StartOptions</name>
    <message>
        <source>文件夹</source>
        <translation>FOLDER</translation>
    </message>
    <message>
        <source>编辑该文件夹中的工具包，而不是数据文件夹中的；Default、Modify、Custom 和 msg.ok 也都放在该文件夹里。相对路径从当前文件夹算起。</source>
        <translation>Edit the kit in FOLDER instead of the data folder; Default, Modify, Custom and msg.ok are kept in FOLDER too. A relative FOLDER is taken from the working folder.</translation>
    </message>
    <message>
        <source>显示本帮助并退出。</source>
        <translation>Show this help and exit.</translation>
    </message>
    <message>
        <source>显示版本并退出。</source>
        <translation>Show the version and exit.</translation>
    </message>
    <message>
        <source>用法：%1 [选项]</source>
        <translation>Usage: %1 [options]</translation>
    </message>
    <message>
        <source>编辑 Kestovan 超级U盘装机工具的启动界面主题。</source>
        <translation>Edits the boot screen theme of the Kestovan USB boot-disk kit.</translation>
    </message>
    <message>
        <source>选项：</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>不带选项时，编辑器打开数据文件夹 %1 中的工具包。</source>
        <translation>Without options the editor opens the kit in the data folder %1.</translation>
    </message>
    <message>
        <source>没有工具包时，可以先做一个示例工具包来试用：</source>
        <translation>Without a kit, make a sample kit first to try the editor:</translation>
    </message>
    <message>
        <source>用法：%1 [选项]；%1 --help 列出全部选项。</source>
        <translation>Usage: %1 [options]; %1 --help lists them all.</translation>
    </message>
    <message>
        <source>未知选项 %1。</source>
        <translation>Unknown option %1.</translation>
    </message>
    <message>
        <source>选项缺少值（%1）。</source>
        <translation>An option lacks its value (%1).</translation>
    </message>
    <message>
        <source>多余的参数 %1。要打开别处的工具包，请写 --kit 文件夹。</source>
        <translation>Unexpected argument %1. To open a kit elsewhere, write --kit FOLDER.</translation>
    </message>
    <message>
        <source>--kit 后面要写工具包文件夹。</source>
        <translation>--kit needs the kit folder after it.</translation>
    </message>
    <message>
        <source>工具包文件夹 %1 不存在。</source>
        <translation>The kit folder %1 does not exist.</translation>
    </message>
    <message>
        <source>%1 不是文件夹；--kit 要的是工具包文件夹。</source>
        <translation>%1 is not a folder; --kit needs the folder that holds the kit.</translation>
    </message>
    <message>
        <source>在虚拟机中启动工具包上次保存的主题，显示真实的启动界面（可在 --boot-preview 后写工具包文件夹）。</source>
        <translation>Boots the kit&apos;s last saved theme in a virtual machine and shows the real boot screen (a kit folder may follow --boot-preview).</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>无法取得临时文件名</source>
        <translation>no temporary name could be made</translation>
    </message>
    <message>
        <source>无法在临时文件夹 %1 中创建工作文件夹 %2：%3</source>
        <translation>The working folder %2 cannot be made in the temporary folder %1: %3</translation>
    </message>
    <message>
        <source>没有恢复默认主题。</source>
        <translation>The factory theme was not restored.</translation>
    </message>
    <message>
        <source>程序即将退出！</source>
        <translation>The program ends now.</translation>
    </message>
    <message>
        <source>自定义背景图片</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>自定义背景图片</translation>
    </message>
    <message>
        <source>- 双击定位标题(右击定位菜单) - 鼠标坐标(X,Y):</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>- 双击定位标题(右击定位菜单) - 鼠标坐标(X,Y):</translation>
    </message>
    <message>
        <source>背景设置</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>背景设置</translation>
    </message>
    <message>
        <source>启动背景</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>启动背景</translation>
    </message>
    <message>
        <source>WINPE背景</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>WINPE背景</translation>
    </message>
    <message>
        <source>图片优化</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>图片优化</translation>
    </message>
    <message>
        <source>字体设置</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>字体设置</translation>
    </message>
    <message>
        <source>标题设置</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>标题设置</translation>
    </message>
    <message>
        <source>菜单设置</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>菜单设置</translation>
    </message>
    <message>
        <source>默认启动</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>默认启动</translation>
    </message>
    <message>
        <source>等待时间</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>等待时间</translation>
    </message>
    <message>
        <source>请以管理员权限运行</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>请以管理员权限运行</translation>
    </message>
    <message>
        <source>提示</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>提示</translation>
    </message>
    <message>
        <source>提醒！</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>提醒！</translation>
    </message>
    <message>
        <source>找不到程序 cpio，无法解开主题文件。请安装 Debian 软件包 cpio 后重试。</source>
        <translation type="vanished">The program cpio is missing, so the theme archive cannot be unpacked. Install the Debian package cpio and try again.</translation>
    </message>
    <message>
        <source>无法在临时文件夹 %1 中创建文件夹，程序即将退出！</source>
        <translation type="vanished">No folder can be made in the temporary folder %1; the program ends now.</translation>
    </message>
    <message>
        <source>找不到程序 7zz，无法读取附加组件目录 Res.7z。请安装 Debian 软件包 7zip。</source>
        <translation>The program 7zz is missing, so the add-on catalogue Res.7z cannot be read. Install the Debian package 7zip.</translation>
    </message>
    <message>
        <source>文件丢失，程序即将退出！请确认程序完整性！</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>文件丢失，程序即将退出！请确认程序完整性！</translation>
    </message>
    <message numerus="yes">
        <source>缺少 %n 个文件：</source>
        <comment>followed by the names of the missing files</comment>
        <translation>
            <numerusform>%n file is missing: </numerusform>
            <numerusform>%n files are missing: </numerusform>
        </translation>
    </message>
    <message>
        <source>、</source>
        <comment>between the names of two missing files</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>查找的文件夹：%1</source>
        <translation>Looked for in the folder: %1</translation>
    </message>
    <message>
        <source>可以这样继续：</source>
        <translation>Two ways on:</translation>
    </message>
    <message>
        <source>1. 把工具包的这些文件复制到上面的文件夹，再启动编辑器；</source>
        <translation>1. Copy the kit&apos;s files into the folder above and start the editor again;</translation>
    </message>
    <message>
        <source>2. 或者打开别处的工具包文件夹（例如已挂载的启动U盘）：kestovan-theme --kit 文件夹</source>
        <translation>2. or open a kit folder elsewhere (such as a mounted boot stick): kestovan-theme --kit FOLDER</translation>
    </message>
    <message>
        <source>还没有工具包时，可以用 kestovan-sample-kit 文件夹 做一个示例工具包来试用。</source>
        <translation>Without a kit, kestovan-sample-kit FOLDER makes a sample kit to try the editor on.</translation>
    </message>
    <message>
        <source>确定要退出个性化设置吗？</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>确定要退出个性化设置吗？</translation>
    </message>
    <message>
        <source>信息提示</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>信息提示</translation>
    </message>
    <message>
        <source>无法在临时文件夹 %1 中创建文件。</source>
        <translation>No file can be made in the temporary folder %1.</translation>
    </message>
    <message>
        <source>所选图片无法使用，请重新选择。</source>
        <translation>The chosen picture cannot be used; please choose another one.</translation>
    </message>
    <message>
        <source>打开图片文件</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>打开图片文件</translation>
    </message>
    <message>
        <source>JPG图片文件|*.jpg|BMP图片文件|*.bmp|所有文件|*.*</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>JPG图片文件|*.jpg|BMP图片文件|*.bmp|所有文件|*.*</translation>
    </message>
    <message>
        <source>您选择的图片不是bmp、jpg或png格式，请重新选择。</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>您选择的图片不是bmp、jpg或png格式，请重新选择。</translation>
    </message>
    <message>
        <source>你选择了</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>你选择了</translation>
    </message>
    <message>
        <source>分辨率图片，建议使用800 x 600分辨率的图片！</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>分辨率图片，建议使用800 x 600分辨率的图片！</translation>
    </message>
    <message>
        <source>单击“是(Y)”自动生成“建议”的图片，单击“否(N)”返回。</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>单击“是(Y)”自动生成“建议”的图片，单击“否(N)”返回。</translation>
    </message>
    <message>
        <source>无法生成背景图片，请重新选择。</source>
        <translation>The background picture cannot be made; please choose another one.</translation>
    </message>
    <message>
        <source>请先在图中双击鼠标左键定位标题。</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>请先在图中双击鼠标左键定位标题。</translation>
    </message>
    <message>
        <source>保存过程需要几秒到几十秒，请耐心等待!<byte value="xd"/>
<byte value="xd"/>
单击“确定”继续. . .</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>保存过程需要几秒到几十秒，请耐心等待!<byte value="xd"/>
<byte value="xd"/>
单击“确定”继续. . .</translation>
    </message>
    <message>
        <source>保存操作完成！是否马上回到主界面？<byte value="xd"/>
<byte value="xd"/>
选择“是(Y)”回到主界面，选择“否(N)”继续个性化设置。</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>保存操作完成！是否马上回到主界面？<byte value="xd"/>
<byte value="xd"/>
选择“是(Y)”回到主界面，选择“否(N)”继续个性化设置。</translation>
    </message>
    <message>
        <source>无法编辑当前的启动主题，程序即将退出！</source>
        <translation>The current boot theme cannot be edited; the program will end!</translation>
    </message>
    <message>
        <source>是否降低背景图片的 JPEG 质量，让主题包放得下，然后保存？<byte value="xd"/>
<byte value="xd"/>
选择“是(Y)”优化图片后保存，选择“否(N)”不保存。</source>
        <translation>Lower the JPEG quality of the background picture so that the theme archive fits, then save?<byte value="xd"/>
<byte value="xd"/>
Choose Yes to save with the pictures optimised, No not to save.</translation>
    </message>
</context>
<context>
    <name>ItemDialog</name>
    <message>
        <source>取消赞助</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>取消赞助</translation>
    </message>
    <message>
        <source>自定义背景图片</source>
        <translatorcomment>A designed text: it stays as it is in every language (the window is laid out for it).</translatorcomment>
        <translation>自定义背景图片</translation>
    </message>
    <message>
        <source>以下项目的名称含有“=”、换行或其他无法保存到 MYSET 的字符，未列出，它们的选择保持不变：%1</source>
        <translation>These items are not listed because their names hold &quot;=&quot;, a line break or other characters MYSET cannot store; their choice stays as it is: %1</translation>
    </message>
    <message>
        <source>附加组件目录共有 %1 节，只能读取前 %2 节，其余项目未列出。</source>
        <translation>The add-on catalogue has %1 sections; only the first %2 are read, the other items are not listed.</translation>
    </message>
</context>
<context>
    <name>Workspace</name>
    <message>
        <source>找不到文件夹 %1。</source>
        <translation>The folder %1 is missing.</translation>
    </message>
    <message>
        <source>%1 不是普通文件或文件夹，没有复制。</source>
        <translation>%1 is not a regular file or folder; it was not copied.</translation>
    </message>
    <message>
        <source>文件夹没有清空</source>
        <translation>the folder is not empty</translation>
    </message>
    <message>
        <source>无法准备主题的工作副本。</source>
        <translation>The working copy of the theme cannot be made.</translation>
    </message>
    <message>
        <source>找不到主题文件 %1。</source>
        <translation>The theme archive %1 is missing.</translation>
    </message>
    <message>
        <source>主题文件 %1 已损坏或不可信，没有解开。</source>
        <translation>The theme archive %1 is damaged or unsafe and was not unpacked.</translation>
    </message>
    <message>
        <source>无法解开主题文件 %1：找不到程序 cpio。请安装 Debian 软件包 cpio。</source>
        <translation type="vanished">The theme archive %1 cannot be unpacked: the program cpio is missing. Install the Debian package cpio.</translation>
    </message>
    <message>
        <source>无法解开主题文件 %1。</source>
        <translation>The theme archive %1 cannot be unpacked.</translation>
    </message>
    <message>
        <source>cpio 没有在限定时间内解开主题文件 %1，已被停止。</source>
        <translation type="vanished">cpio did not finish unpacking the theme archive %1 in time and was stopped.</translation>
    </message>
    <message>
        <source>cpio 无法解开主题文件 %1（退出码 %2）。</source>
        <translation type="vanished">cpio could not unpack the theme archive %1 (exit code %2).</translation>
    </message>
    <message>
        <source>主题文件 %1 解开后的内容不可信，已拒绝。</source>
        <translation>The theme archive %1 was refused after unpacking: its contents are unsafe.</translation>
    </message>
    <message>
        <source>（没有文件）</source>
        <translation>(no files)</translation>
    </message>
    <message>
        <source>这个主题无法编辑：主题文件中没有背景图片 back.jpg。
缺少：%1
主题文件中只有：%2
本程序只能编辑含有 back.jpg（以及 gfxboot.cfg、16x16.fnt）的主题。</source>
        <translation>This theme cannot be edited: its archive holds no background picture back.jpg.
Missing: %1
The archive holds only: %2
This program edits themes that hold back.jpg (and gfxboot.cfg, 16x16.fnt).</translation>
    </message>
    <message>
        <source>程序资源“%1”缺失。</source>
        <translation>The program&apos;s resource &quot;%1&quot; is missing.</translation>
    </message>
    <message>
        <source>无法读取程序资源“%1”。</source>
        <translation>The program&apos;s resource &quot;%1&quot; cannot be read.</translation>
    </message>
    <message>
        <source>压缩包%1。</source>
        <translation>The archive %1.</translation>
    </message>
</context>
<context>
    <name>ItemCatalogue</name>
    <message>
        <source>无法在 %1 中取得临时文件夹的名字</source>
        <translation>no temporary folder name could be made in %1</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1：%2</source>
        <translation>the folder %1 cannot be created: %2</translation>
    </message>
</context>
</TS>
