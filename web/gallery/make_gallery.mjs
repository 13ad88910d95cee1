// Builds the examples gallery: an index of every example (and the show) with
// a picture of each, taken now by its Linux program, and a page per example
// that plays it (its web page, from the page template) with its source beside
// the picture, coloured by highlight.js, and the commands that build it.
//
//   node web/gallery/make_gallery.mjs --native build --web build-web --out build-web/gallery
//
// --native: the Linux build (build/examples/NAME/NAME, build/scroller) for the
// pictures; --web: the web build (NAME_web/ of each example, page/ of the
// show); --out: the gallery's folder, made afresh. The examples, their words
// and the second of their picture are in examples/gallery.json.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import hljs from 'highlight.js/lib/core';
import cpp from 'highlight.js/lib/languages/cpp';

hljs.registerLanguage('cpp', cpp);

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');

function options() {
  const args = process.argv.slice(2);
  const value = (name) => {
    const at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.length) throw new Error(`make_gallery: ${name} FOLDER is missing`);
    return path.resolve(args[at + 1]);
  };
  return { native: value('--native'), web: value('--web'), out: value('--out') };
}

const escapeHtml = (text) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// A picture of the native program at its chosen second.
function takePicture(program, seconds, file) {
  execFileSync(program, ['--screenshot', file, '--at', String(seconds)], { stdio: ['ignore', 'ignore', 'pipe'] });
}

// The source files an example's page shows: its own, then the shared helpers.
function sourcesOf(name) {
  const own = fs.readdirSync(path.join(root, 'examples', name))
    .filter((file) => /\.(cpp|h)$/.test(file)).sort()
    .map((file) => `examples/${name}/${file}`);
  const shared = ['examples/common/kit.h', 'examples/common/kit.cpp']
    .filter((file) => fs.existsSync(path.join(root, file)));
  return { own, shared: name === 'hello' ? [] : shared };
}

function codeBlock(file, open) {
  const source = fs.readFileSync(path.join(root, file), 'utf8');
  const coloured = hljs.highlight(source, { language: 'cpp' }).value;
  return `<details class="source"${open ? ' open' : ''}><summary>${escapeHtml(file)}</summary>` +
         `<pre><code class="hljs language-cpp">${coloured}</code></pre></details>`;
}

function buildCommands(name) {
  return `<h2>Build it</h2>
<p>From the project's folder, after <code>cmake -S . -B build</code>:</p>
<pre class="commands"><code>cmake --build build --target ${name}       # Linux: build/examples/${name}/${name}
cmake --build build --target ${name}_dos   # DOS: ${name.toUpperCase()}.COM
cmake --build build --target ${name}_web   # this page: ${name}_web/</code></pre>`;
}

// The example's own web page, with the gallery's additions: a way back, its
// line, the commands and the source.
function examplePage(example, webFolder, outFolder) {
  fs.cpSync(webFolder, outFolder, { recursive: true });
  const file = path.join(outFolder, 'index.html');
  let html = fs.readFileSync(file, 'utf8');
  const { own, shared } = sourcesOf(example.name);
  const panel = [
    `<p class="line">${escapeHtml(example.line)}</p>`,
    buildCommands(example.name),
    '<h2>Source</h2>',
    ...own.map((f) => codeBlock(f, true)),
    ...shared.map((f) => codeBlock(f, false)),
  ].join('\n');
  const replace = (pattern, replacement) => {
    if (!pattern.test(html)) throw new Error(`make_gallery: ${file} has no ${pattern}`);
    html = html.replace(pattern, replacement);
  };
  replace(/<\/head>/, '<link rel="stylesheet" href="../highlight.css">\n<link rel="stylesheet" href="../gallery.css">\n</head>');
  replace(/<body>/, '<body class="gallery-example">');
  replace(/<header id="title">/, '<header id="title"><a class="back" href="../">&larr; All examples</a>');
  replace(/(<section id="about"[^>]*>)/, `$1\n${panel}\n`);
  fs.writeFileSync(file, html);
}

function card(href, picture, title, line, width, height) {
  return `<li><a href="${href}"><img src="${picture}" width="${width}" height="${height}" alt="" loading="lazy">` +
         `<h2>${escapeHtml(title)}</h2><p>${escapeHtml(line)}</p></a></li>`;
}

function pngSize(file) {
  const bytes = fs.readFileSync(file);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

function main() {
  const { native, web, out } = options();
  const list = JSON.parse(fs.readFileSync(path.join(root, 'examples', 'gallery.json'), 'utf8'));
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(path.join(out, 'pictures'), { recursive: true });
  const cards = [];

  const show = list.show;
  const showPicture = path.join(out, 'pictures', `${show.name}.png`);
  takePicture(path.join(native, show.name), show.at, showPicture);
  fs.cpSync(path.join(web, 'page'), path.join(out, 'show'), { recursive: true });
  cards.push(card('show/', `pictures/${show.name}.png`, show.title, show.line, ...pngSize(showPicture)));

  for (const example of list.examples) {
    const webFolder = path.join(web, `${example.name}_web`);
    const program = path.join(native, 'examples', example.name, example.name);
    if (!fs.existsSync(webFolder) || !fs.existsSync(program)) {
      throw new Error(`make_gallery: ${example.name} is not built (${webFolder}, ${program})`);
    }
    const picture = path.join(out, 'pictures', `${example.name}.png`);
    takePicture(program, example.at, picture);
    examplePage(example, webFolder, path.join(out, example.name));
    cards.push(card(`${example.name}/`, `pictures/${example.name}.png`, example.title, example.line, ...pngSize(picture)));
  }

  const template = fs.readFileSync(path.join(here, 'index.html.in'), 'utf8');
  fs.writeFileSync(path.join(out, 'index.html'), template.replace('@CARDS@', cards.join('\n')));
  fs.copyFileSync(path.join(here, 'gallery.css'), path.join(out, 'gallery.css'));
  const styles = path.join(here, 'node_modules', 'highlight.js', 'styles');
  fs.copyFileSync(path.join(styles, 'github-dark.css'), path.join(out, 'highlight.css'));
  fs.copyFileSync(path.join(here, 'node_modules', 'highlight.js', 'LICENSE'), path.join(out, 'highlight-LICENSE.txt'));
  console.log(`make_gallery: ${list.examples.length} examples and the show in ${out}`);
}

main();
