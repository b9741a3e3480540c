-- Demo company: a fruit purchaser from Arilje in the 2024 raspberry season.
-- Load after db/schema.sql.

SET client_min_messages = warning;
BEGIN;

INSERT INTO firma (naziv, naziv1, adresa, mesto, sif_delat, ziro, ziro1, pib, mat_br, reg_br) VALUES
    ('Zlatna malina', ' d.o.o. za otkup i preradu voća', 'Svetozara Markovića 12', '31230 Arilje',
     '4631', '160-0000000123456-78', '205-0000000098765-43', '108765432', '21034567', 'BD 12345/2014');

INSERT INTO tip_rj (tip_rj, naziv) VALUES
    ('10', 'Magacin'),
    ('20', 'Otkupno mesto'),
    ('30', 'Prijem otkupa');

INSERT INTO tip_rob (tip_rob, naziv) VALUES
    ('SV', 'Sveže voće'),
    ('SM', 'Smrznuto voće'),
    ('RM', 'Repromaterijal');

INSERT INTO rj (rj, naziv_rj, tip_rj, komitent) VALUES
    ('PR01', 'Prijemni centar Arilje', '30', NULL),
    ('MG01', 'Hladnjača Arilje', '10', NULL),
    ('OM01', 'Otkupno mesto Brekovo', '20', NULL),
    ('OM02', 'Otkupno mesto Vigošte', '20', 'K00010'),
    ('OM03', 'Otkupno mesto Kruščica', '20', NULL);

INSERT INTO kom_sif (komitent, naziv, naziv1, adresa, mesto, pib, bpg, u_pdv, tip_kom) VALUES
    ('K00001', 'Milan Jovanović', '', 'Brekovo bb', 'Arilje', '1203975780015', '712345000123', false, 'OM01'),
    ('K00002', 'Dragana Petrović', '', 'Vigošte 41', 'Arilje', '0506982785023', '712345000456', false, 'OM02'),
    ('K00003', 'Živorad Đorđević', '', 'Kruščica 7', 'Arilje', '2211968780034', '712345000789', false, 'OM03'),
    ('K00004', 'Zemljoradnička zadruga Šljivovica', '', 'Šljivovica bb', 'Čajetina', '101234567', '', true, 'PR01'),
    ('K00010', 'Otkup Ćosić d.o.o.', '', 'Vigošte 2', 'Arilje', '109876543', '', true, 'OM02');

-- "2" is the rate of fresh fruit, "5" the VAT compensation of producers outside VAT.
INSERT INTO tarife (t, naziv, stopa, pre_koef, t_koef) VALUES
    ('0', 'Oslobođeno PDV-a', 0.00, 0.000000, 0.000000),
    ('1', 'Opšta stopa 20%', 20.00, 0.166667, 0.200000),
    ('2', 'Posebna stopa 10%', 10.00, 0.090909, 0.100000),
    ('5', 'PDV nadoknada 8%', 8.00, 0.074074, 0.080000);

INSERT INTO rob_sif (roba, roba_naziv, jm, t, tip_rob, cena, mp_cena, konverzija_jm, otkup_prepodne, otkup_poslepodne) VALUES
    ('100001', 'Malina Vilamet I klasa', 'kg', '2', 'SV', 250.00, 240.00, 2.00000, true, true),
    ('100002', 'Malina Vilamet II klasa', 'kg', '2', 'SV', 190.00, 180.00, 2.00000, true, true),
    ('100003', 'Kupina Čačanska bestrna', 'kg', '2', 'SV', 120.00, 110.00, 2.00000, true, true),
    ('100004', 'Višnja Oblačinska', 'kg', '2', 'SV', 80.00, 75.00, 5.00000, true, false),
    ('100005', 'Šljiva Stenlej', 'kg', '2', 'SV', 35.00, 32.00, 10.00000, false, true),
    ('100006', 'Jabuka Ajdared', 'kg', '2', 'SV', 30.00, 28.00, 10.00000, false, true),
    ('200001', 'Malina smrznuta rolend', 'kg', '2', 'SM', 420.00, 420.00, 10.00000, false, false),
    ('900001', 'Đubrivo NPK 15:15:15', 'kg', '1', 'RM', 95.00, 95.00, 50.00000, false, false);

INSERT INTO kon_plan (konto, naziv, podvrsta, kom_konto, rob_konto) VALUES
    ('1320', 'Roba u magacinu', NULL, false, true),
    ('4350', 'Dobavljači u zemlji', NULL, true, false),
    ('4354', 'Dobavljači - poljoprivredni proizvođači', 5, true, false),
    ('4360', 'Dobavljači u inostranstvu', 3, true, false),
    ('4361', 'Dobavljači u inostranstvu - carinska roba', 4, true, false);

INSERT INTO vrste (vrsta, sifra, naziv) VALUES
    ('600', '600', 'Otkup'),
    ('605', '605', 'Obrada robe');

INSERT INTO opcije (id, opis, stanje) VALUES
    (44, 'Otkup - unos cene sa PDV-om', 0);

INSERT INTO ambalaza (sif_amb, naz_amb, tezina) VALUES
    ('GPL', 'Plastična gajbica za malinu', 0.600),
    ('GDR', 'Drvena gajbica', 1.200),
    ('KAS', 'Plastična kaseta za šljivu', 1.800),
    ('BIN', 'Palet boks', 38.000);

UPDATE sistem SET (otkupm_konto_rob, otkupm_kon_kom, t, tip_rj_za_otkupna_mesta, tip_robe_za_nizu_cenu,
                    poslepodnevna_smena, otkup_datum_isplate_print, saldo_ambalaze_u_otkupnom_listu,
                    max_broj_ambalaze_po_paleti, rj_ulaz_otkup, otkup_sledljivost, otkup_da_pdv) =
    ('1320', '4354', '5', '20', 'SV', 0, DATE '2024-08-15', 1, 240, 'PR01', 1, 0);

INSERT INTO paleta_sif (sif_pal, naz_pal, roba, zatvorena, mix, tezina) VALUES
    ('PR01-000001', '', NULL, 0, 0, 25.00),
    ('PR01-000002', '', NULL, 0, 0, 25.00),
    ('PR01-000003', '', NULL, 0, 0, 25.00),
    ('PR01-000004', '', '100001', 1, 0, 25.00),
    ('MG01-000005', '', NULL, 0, 1, 25.00);
ALTER SEQUENCE paleta_sif_broj_seq RESTART WITH 6;

-- Document 1: a producer outside VAT at a purchase point, posted below.
-- Document 2: a cooperative in VAT at the intake unit, distributed over pallets.
INSERT INTO otkupm (auto_id, dokument, vrsta, godina, datum, nalog, rj, konto, konto_rob, komitent,
                    u_pdv, status, otkupljivac, radi_se_raspored, vrsta_ulaza) VALUES
    (1, '1', '600', 2024, DATE '2024-07-08', '1/600', 'OM01', '4354', '1320', 'K00001', '0', 1, 0, 0, 1),
    (2, '2', '600', 2024, DATE '2024-07-09', '2/600', 'PR01', '4354', '1320', 'K00004', '1', 1, 0, 1, 1);
ALTER SEQUENCE otkupm_auto_id_seq RESTART WITH 3;

-- Net weight = gross - other tare - crates brought back x crate weight;
-- the VAT split follows the tariff's pre_koef.
INSERT INTO otkupm1 (auto_id, dokument, vrsta, godina, roba, jm, t, stopa, bruto, ostalo_tara, kolicina,
                     fakt_cena_sa_pdv, fakturna, pdv, s_pdv, s_fakt, pdv_moze) VALUES
    (1, '1', '600', 2024, '100001', 'kg', '5', 8.00, 52.400, 0.40, 40.000,
     250.00, 231.480000, 18.520, 740.740, 9259.260, '1'),
    (2, '1', '600', 2024, '100003', 'kg', '5', 8.00, 31.200, 0.00, 19.200,
     120.00, 111.110000, 8.890, 170.670, 2133.330, '1'),
    (3, '2', '600', 2024, '100001', 'kg', '2', 10.00, 130.000, 1.00, 105.000,
     240.00, 218.180000, 21.820, 2290.910, 22909.090, '1');
ALTER SEQUENCE otkupm1_auto_id_seq RESTART WITH 4;

INSERT INTO amb_promet (auto_id, datum, komitent, sif_amb, zaduzenje, razduzenje, nalog, vrsta, otkupm1_auto_id) VALUES
    (1, DATE '2024-07-01', 'K00001', 'GPL', 50, 0, 'ZAD-1', NULL, NULL),
    (2, DATE '2024-07-01', 'K00001', 'GDR', 20, 0, 'ZAD-1', NULL, NULL),
    (3, DATE '2024-07-08', 'K00001', 'GPL', 0, 20, '1/600', '600', 1),
    (4, DATE '2024-07-08', 'K00001', 'GDR', 0, 10, '1/600', '600', 2),
    (5, DATE '2024-07-09', 'K00004', 'GPL', 40, 40, '2/600', '600', 3);
ALTER SEQUENCE amb_promet_auto_id_seq RESTART WITH 6;

-- 105 kg over 40 crates: 2.625 kg a crate.
INSERT INTO otkupm1_palete (auto_id, otkupm1_auto_id, nalog, vrsta, datum, komitent, roba, sif_pal,
                            sif_amb, kol_amb, kolicina, dug) VALUES
    (1, 3, '2/600', '600', DATE '2024-07-09', 'K00004', '100001', 'PR01-000002', 'GPL', 30, 78.75, true),
    (2, 3, '2/600', '600', DATE '2024-07-09', 'K00004', '100001', 'PR01-000003', 'GPL', 10, 26.25, true);
ALTER SEQUENCE otkupm1_palete_auto_id_seq RESTART WITH 3;

-- Document 1 is posted once it is whole: a posted document takes no more rows.
UPDATE otkupm SET status = 0 WHERE auto_id = 1;

COMMIT;
