// What a visitor does with the script of the example templates, in Debian's Chromium, as one
// table of cases over a ranking ranked twice on two days: sorting, search, movement marks, a
// skill ladder, hostile names, the 360 px layout and the page without scripts; and TOP.json
// itself, checked against docs/ranking.schema.json and against TOP.html row by row.
//
//   node ranking-features.mjs --browser CHROMIUM --url http://127.0.0.1:PORT/.../TOP.html
//        --comma http://127.0.0.1:PORT/.../TOP.html --schema docs/ranking.schema.json [--headers]
//
// --url: the ranking of two days, its fractions printed with a point; --comma: a ranking whose
// run printed them with a comma.
// --headers: the server must give TOP.json as UTF-8 JSON to be revalidated (the README's site).
// Exits with 1 and a line per failed case.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const options = { browser: '/usr/bin/chromium', headers: false };
for (let index = 2; index < process.argv.length; ++index) {
  const flag = process.argv[index];
  if (flag === '--headers') options.headers = true;
  else if (['--browser', '--url', '--comma', '--schema'].includes(flag)) options[flag.slice(2)] = process.argv[++index];
  else { console.error(`ranking-features: cannot use the argument ${flag}`); process.exit(2); }
}
const failures = [];
const fail = (message) => { failures.push(message); console.error(`FAIL: ${message}`); };
const same = (actual, expected, what) => {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    fail(`${what}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
  }
};

// A JSON Schema validator for the keywords the schema uses, no more.
function validate(schema, value, where, root = schema) {
  const errors = [];
  const check = (s, v, at) => {
    if (s.$ref) {
      const target = s.$ref.replace(/^#\//, '').split('/').reduce((node, key) => node[key], root);
      return check(target, v, at);
    }
    const typeOf = (x) => x === null ? 'null' : Array.isArray(x) ? 'array'
      : Number.isInteger(x) ? 'integer' : typeof x;
    if (s.type) {
      const types = [].concat(s.type);
      const t = typeOf(v);
      if (!types.includes(t) && !(t === 'integer' && types.includes('number'))) errors.push(`${at}: is ${t}, not ${types}`);
    }
    if ('const' in s && v !== s.const) errors.push(`${at}: is not ${JSON.stringify(s.const)}`);
    if (s.enum && !s.enum.includes(v)) errors.push(`${at}: ${JSON.stringify(v)} is none of the enum`);
    if (s.pattern && typeof v === 'string' && !new RegExp(s.pattern, 'u').test(v)) errors.push(`${at}: does not match ${s.pattern}`);
    if (s.minimum !== undefined && typeof v === 'number' && v < s.minimum) errors.push(`${at}: below ${s.minimum}`);
    if (s.anyOf && !s.anyOf.some((option) => validate(option, v, at, root).length === 0)) errors.push(`${at}: matches no option`);
    if (Array.isArray(v)) {
      if (s.items) v.forEach((item, i) => check(s.items, item, `${at}[${i}]`));
      if (s.uniqueItems && new Set(v.map((x) => JSON.stringify(x))).size !== v.length) errors.push(`${at}: items repeat`);
    } else if (v && typeof v === 'object') {
      for (const key of s.required || []) if (!(key in v)) errors.push(`${at}: lacks ${key}`);
      for (const [key, item] of Object.entries(v)) {
        if (s.propertyNames) check(s.propertyNames, key, `${at} key ${key}`);
        if (s.properties && key in s.properties) check(s.properties[key], item, `${at}.${key}`);
        else if (s.additionalProperties === false) errors.push(`${at}: has ${key}`);
        else if (typeof s.additionalProperties === 'object') check(s.additionalProperties, item, `${at}.${key}`);
      }
    }
  };
  check(schema, value, where);
  return errors;
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tallyhall-chromium-'));
const browser = await puppeteer.launch({
  executablePath: options.browser, headless: true, userDataDir: profile,
  args: ['--no-sandbox', '--headless', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const page = await browser.newPage();
const dialogs = [];
page.on('dialog', async (dialog) => { dialogs.push(dialog.message()); await dialog.dismiss(); });
page.on('pageerror', (error) => fail(`script error on ${page.url()}: ${error.message}`));
const dataUrl = new URL('TOP.json', options.url).href;

// The ranking as data, straight from the server.
const response = await fetch(dataUrl);
const data = await response.json();
if (options.headers) {
  same(response.headers.get('content-type'), 'application/json; charset=utf-8', 'TOP.json Content-Type');
  same(response.headers.get('cache-control'), 'no-cache', 'TOP.json Cache-Control');
}
for (const error of validate(JSON.parse(fs.readFileSync(options.schema, 'utf8')), data, 'TOP.json')) fail(error);
const byName = new Map(data.characters.map((c) => [c.name, c]));
// A name as the page shows it: the HTML parser drops a NUL byte, which TOP.json keeps.
const shown = (name) => name.replace(/\u0000/g, '');

async function open(width = 1000, scripts = true, url = options.url) {
  await page.setJavaScriptEnabled(scripts);
  await page.setViewport({ width, height: 800 });
  await page.goto(url, { waitUntil: 'load' });
  if (scripts) await page.waitForSelector('.th-tools', { timeout: 5000 });
}
// The script draws a skill ladder once it knows the run's decimal separator, which may take a
// request: its column's header, after the names, tells it is there.
async function chooseSkill(skill) {
  await page.select('.th-tools select', skill);
  await page.waitForFunction((name) => document.querySelectorAll('th')[2].textContent === name,
    { timeout: 5000 }, skill);
}
// The rows as shown: the text of each cell of every row not hidden, the header row first.
const shownRows = () => page.evaluate(() => Array.from(document.querySelector('table').rows)
  .filter((row) => !row.hidden).map((row) => Array.from(row.cells).map((cell) => cell.textContent)));
const shownNames = async () => (await shownRows()).slice(1).map((cells) => cells[1]);
const sortState = () => page.evaluate(() => Array.from(document.querySelectorAll('th'))
  .filter((th) => th.hasAttribute('aria-sort')).map((th) => [th.textContent, th.getAttribute('aria-sort')]));
// The names in the order a column sorts them, ties in ranking order.
function expectedOrder(key, ascending) {
  const value = (c) => key === '#' ? c.rank : key === 'NAME' ? c.name : c.values[key];
  return data.characters.slice().sort((a, b) => {
    const [x, y] = [value(a), value(b)];
    const order = typeof x === 'number' ? x - y : String(x).localeCompare(String(y));
    return (ascending ? order : -order) || a.rank - b.rank;
  }).map((c) => shown(c.name));
}
const columnIndex = (key) => ['#', 'NAME', ...data.columns].indexOf(key);

const cases = [
  ['TOP.json and TOP.html agree row by row', async () => {
    await open(1000, false);
    const rows = await shownRows();
    same(rows[0], ['NAME', ...data.columns], 'the header row');
    same(rows.length - 1, data.characters.length, 'the number of rows');
    data.characters.forEach((c, i) => {
      const cells = rows[i + 1];
      same(cells[0], shown(c.name), `row ${i + 1} name`);
      same(c.rank, i + 1, `row ${i + 1} rank`);
      data.columns.forEach((key, k) => {
        const shown = key === 'CHAR' ? cells[k + 1] : Number(cells[k + 1].replace(',', '.'));
        same(shown, c.values[key], `row ${i + 1} ${key}`);
      });
    });
  }],
  ['without scripts the page is the plain table', async () => {
    await open(1000, false);
    same(await page.evaluate(() => [document.querySelectorAll('th, .th-tools, input').length,
      document.querySelector('table').parentElement.tagName]), [0, 'BODY'], 'nothing added');
  }],
  ...['#', 'NAME', ...data.columns].flatMap((key) => [['click', 'pointer'], ['Enter', 'keyboard']]
    .map(([how, kind]) => [`sort by ${key} with the ${kind}, and back`, async () => {
      await open();
      const button = (await page.$$('th button'))[columnIndex(key)];
      const press = async () => {
        if (how === 'click') await button.click();
        else { await button.focus(); await page.keyboard.press('Enter'); }
      };
      // The ranking opens sorted by its rank: a first press on # reverses it.
      const firstAscending = key === '#' ? false : key === 'NAME' || key === 'CHAR';
      await press();
      same(await shownNames(), expectedOrder(key, firstAscending), `${key} first press`);
      same(await sortState(), [[key, firstAscending ? 'ascending' : 'descending']], `${key} aria-sort`);
      await press();
      same(await shownNames(), expectedOrder(key, !firstAscending), `${key} second press`);
      same(await sortState(), [[key, firstAscending ? 'descending' : 'ascending']], `${key} aria-sort reversed`);
    }])),
  ['the first three places stay bold in any order, and those of a skill ladder', async () => {
    await open();
    const bold = () => page.evaluate(() => Array.from(document.querySelectorAll('td.th-name'))
      .filter((cell) => getComputedStyle(cell).fontWeight >= 700).map((cell) => cell.textContent));
    await (await page.$$('th button'))[columnIndex('#')].click();  // the last place first
    same(await bold(), data.characters.slice(0, 3).reverse().map((c) => shown(c.name)), 'reversed');
    await chooseSkill('Magery');
    const ladder = data.characters.slice().sort((a, b) => b.skills.Magery - a.skills.Magery || a.rank - b.rank);
    same(await bold(), ladder.slice(0, 3).map((c) => shown(c.name)), 'the Magery ladder');
  }],
  ['search by a Cyrillic prefix in another letter case', async () => {
    await open();
    await page.type('input[type=search]', '\u0421\u0412\u042f');  // СВЯ
    same(await shownNames(), ['\u0421\u0432\u044f\u0442\u043e\u0441\u043b\u0430\u0432'], 'found');
    await page.evaluate(() => { const s = document.querySelector('input[type=search]'); s.value = ''; s.dispatchEvent(new Event('input')); });
    same((await shownNames()).length, data.characters.length, 'all back');
  }],
  ['movement marks since the day before', async () => {
    await open();
    if (data.reference === null) fail('TOP.json has no reference ranking');
    const marks = Object.fromEntries((await shownRows()).slice(1).map((cells) => [cells[1], cells[0]]));
    same(marks, { Ann: '1\u25B22', '\u0421\u0432\u0435\u0442\u043b\u0430\u043d\u0430': '2\u25BC1',
      '\u0421\u0432\u044f\u0442\u043e\u0441\u043b\u0430\u0432': '3\u25BC1', Dee: '4new',
      '<svg onload=alert()': '5', 'q"uo\'te': '6', '</script><b>x</b>': '7', nul: '8' },
    'rank cells');
    const updated = await page.$eval('.th-updated', (node) => node.textContent);
    if (!/^updated (just now|1 minute ago|[0-9]+ minutes ago)$/.test(updated)) fail(`the age of the ranking: ${updated}`);
  }],
  // TOP.json gives a skill as a number; the ladder prints it as the character pages do.
  ...[['.', options.url], [',', options.comma]].map(([point, url]) => [`a skill ladder, a fraction with the ${point} of the run`, async () => {
    const ranking = await (await fetch(new URL('TOP.json', url))).json();
    await open(1000, true, url);
    await chooseSkill('Magery');
    const rows = await shownRows();
    const ladder = ranking.characters.slice().sort((a, b) => b.skills.Magery - a.skills.Magery || a.rank - b.rank);
    if (ladder.every((c) => Number.isInteger(c.skills.Magery))) fail(`no fraction of Magery in ${url}`);
    same(rows.slice(1).map((cells) => [cells[0], cells[1], cells[2]]),
      ladder.map((c, i) => [String(i + 1), shown(c.name), String(c.skills.Magery).replace('.', point)]), `Magery ladder of ${url}`);
    same(rows[0][2], 'Magery', 'the ladder column, after the names');
  }]),
  ['hostile names show as text and run nothing', async () => {
    await open();
    const names = await page.evaluate(() => Array.from(document.querySelectorAll('td.th-name')).map((c) => c.textContent));
    for (const name of ['<svg onload=alert()', 'q"uo\'te', '</script><b>x</b>']) {
      if (!names.includes(name) || !byName.has(name)) fail(`the name ${name} is not shown as text`);
    }
    if (!byName.has('nu\u0000l')) fail('TOP.json lost the NUL byte of a name');
    same(await page.evaluate(() => document.querySelectorAll('table svg, table b, table script').length), 0, 'no markup from names');
    same(dialogs, [], 'dialogs');
  }],
  ['the 360 px layout scrolls only the table', async () => {
    await open(360);
    const [page_, region] = await page.evaluate(() => {
      const scroll = document.querySelector('.th-scroll');
      return [[document.documentElement.scrollWidth, window.innerWidth], [scroll.scrollWidth > scroll.clientWidth]];
    });
    same(page_[0] <= page_[1], true, `page width ${page_[0]} within ${page_[1]}`);
    same(region, [true], 'the table scrolls sideways in its region');
    const stays = await page.evaluate(() => {
      const scroll = document.querySelector('.th-scroll');
      scroll.scrollLeft = 300;
      scroll.scrollTop = 200;
      const name = document.querySelector('tr:nth-child(3) td.th-name').getBoundingClientRect();
      const head = document.querySelector('th').getBoundingClientRect();
      const box = scroll.getBoundingClientRect();
      return [Math.abs(name.left - box.left) < 2, Math.abs(head.top - box.top) < 2];
    });
    same(stays, [true, true], 'the name column and the header stay');
  }],
  ['a character page shows its rank and movement', async () => {
    await page.setJavaScriptEnabled(true);
    const ann = byName.get('Ann');
    await page.goto(new URL(ann.page, options.url).href, { waitUntil: 'load' });
    await page.waitForSelector('.th-place', { timeout: 5000 });
    same(await page.$eval('.th-place', (p) => p.textContent), 'Rank: 1 (\u25B2 up 2)', 'Ann\'s page');
  }],
];

for (const [name, run] of cases) {
  const before = failures.length;
  try { await run(); } catch (error) { fail(`${name}: ${error.message}`); }
  console.log(`${failures.length === before ? 'ok' : 'not ok'} - ${name}`);
}
await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
process.exit(failures.length ? 1 : 0);
