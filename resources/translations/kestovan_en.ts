<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Errors</name>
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
        <translation>Cannot open the menu file %1: it does not exist.</translation>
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
</context>
<context>
    <name>SavePipeline</name>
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
        <translation>The program %1 is missing, so the editor cannot %2. Install the Debian package %3 and try again.<byte value="xd"/>
The save was not completed; the results of the last save stay as they were.</translation>
    </message>
    <message>
        <source>保存没有完成：“%1”这一步失败了，上次保存的结果保持不变。<byte value="xd"/>
<byte value="xd"/>
%2：<byte value="xd"/>
%3</source>
        <translation>The save was not completed: the step &quot;%1&quot; failed; the results of the last save stay as they were.<byte value="xd"/>
<byte value="xd"/>
%2:<byte value="xd"/>
%3</translation>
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
</context>
<context>
    <name>TForm5</name>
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
        <translation>The program cpio is missing, so the theme archive cannot be unpacked. Install the Debian package cpio and try again.</translation>
    </message>
    <message>
        <source>无法在临时文件夹 %1 中创建文件夹，程序即将退出！</source>
        <translation>No folder can be made in the temporary folder %1; the program ends now.</translation>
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
</context>
<context>
    <name>Tfrm_Select</name>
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
</context>
<context>
    <name>Workspace</name>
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
        <translation>The theme archive %1 cannot be unpacked: the program cpio is missing. Install the Debian package cpio.</translation>
    </message>
    <message>
        <source>无法解开主题文件 %1。</source>
        <translation>The theme archive %1 cannot be unpacked.</translation>
    </message>
    <message>
        <source>cpio 没有在限定时间内解开主题文件 %1，已被停止。</source>
        <translation>cpio did not finish unpacking the theme archive %1 in time and was stopped.</translation>
    </message>
    <message>
        <source>cpio 无法解开主题文件 %1（退出码 %2）。</source>
        <translation>cpio could not unpack the theme archive %1 (exit code %2).</translation>
    </message>
    <message>
        <source>主题文件 %1 解开后的内容不可信，已拒绝。</source>
        <translation>The theme archive %1 was refused after unpacking: its contents are unsafe.</translation>
    </message>
</context>
<context>
    <name>Process</name>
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
</TS>
